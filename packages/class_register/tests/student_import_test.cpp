/*
 * Checks the path from pasted text to the pupils that will be added. StudentImportService::parse
 * turns the text into name pairs and incomplete lines, and planStudentAdditions compares such
 * pairs with the names a class already has. The planner cases get their input from parse, so a
 * change in parsing can make them fail as well. A last test covers the trimming done by
 * PersonName.
 */
#include "packages/class_register/students/person_name.h"
#include "packages/class_register/students/student_addition_planner.h"
#include "packages/class_register/students/student_import_service.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvantik {
namespace {

// One paste and what parse must make of it. A pair holds the first name before the last name, so
// "Müller, Anna" is expected as {"Anna", "Müller"}.
struct ImportCase
{
    const char* label;
    QString text;
    // Exchanges the two parts after the split: "Anna Maria Weber" then has the first name "Weber"
    // and the last name "Anna Maria".
    bool swap;
    QList<NamePair> names;
    // Lines that yield only one part, trimmed at the ends but with their separator kept, as in
    // "Anna,".
    QStringList incomplete;
};

TEST(StudentImportServiceTest, ReadsPastedLinesAsNamesOrIncompleteLines)
{
    // A line is split at tabs if it has one, else at semicolons, else at commas, so
    // "Weber;Tom\tAnna" has the last name "Weber;Tom". Without a separator the last word is the
    // last name and the words before it the first name. A header is dropped only as the first line
    // that is not blank, and only when all its parts are header words; "Klasse 5a" therefore stays
    // a name.
    const std::vector<ImportCase> cases{
        {"comma column", "Müller, Anna", false, {{"Anna", "Müller"}}, {}},
        {"comma column swapped", "Müller, Anna", true, {{"Müller", "Anna"}}, {}},
        {"words", "Anna Maria Weber", false, {{"Anna Maria", "Weber"}}, {}},
        {"words swapped", "Anna Maria Weber", true, {{"Weber", "Anna Maria"}}, {}},
        {"inner blanks of words collapse", "  Max   Mustermann ", false, {{"Max", "Mustermann"}}, {}},
        {"tabs: empty column dropped, third ignored", "Meyer\t\tTim\t5a", false, {{"Tim", "Meyer"}}, {}},
        {"semicolon wins over comma", "Weber; Tom, Jr.", false, {{"Tom, Jr.", "Weber"}}, {}},
        {"tab wins over semicolon", "Weber;Tom\tAnna", false, {{"Anna", "Weber;Tom"}}, {}},
        {"one-part lines", "Anna\nAnna,\nAnna;", false, {}, {"Anna", "Anna,", "Anna;"}},
        {"separator-only lines vanish", ";;\n, ,\nMax Muster", false, {{"Max", "Muster"}}, {}},
        {"header skipped", "Nachname;Vorname\nSchmidt;Julia", false, {{"Julia", "Schmidt"}}, {}},
        {"header word alone", "Name\nSchmidt, Julia", false, {{"Julia", "Schmidt"}}, {}},
        {"header with two separators", "Schüler, Klasse\nSchmidt, Julia", false, {{"Julia", "Schmidt"}}, {}},
        {"header words on a later line are a name",
         "Max Muster\nVorname Nachname",
         false,
         {{"Max", "Muster"}, {"Vorname", "Nachname"}},
         {}},
        {"header only when every word is one", "Klasse 5a", false, {{"Klasse", "5a"}}, {}},
        {"blank lines before the header are skipped",
         "\n  \nVorname\tNachname\nTim\tMeyer",
         false,
         {{"Meyer", "Tim"}},
         {}},
        {"CRLF", "Schmidt, Julia\r\nMax Muster\r\n", false, {{"Julia", "Schmidt"}, {"Max", "Muster"}}, {}},
        {"blank text", " \n\t \r\n", false, {}, {}},
        {"empty text", "", false, {}, {}},
        {"order of lines kept", "B, b\nA\nC c\nD", false, {{"b", "B"}, {"C", "c"}}, {"A", "D"}},
        {"incomplete line trimmed", "   Anna   ", false, {}, {"Anna"}},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.label);
        const StudentImportResult result = StudentImportService::parse(c.text, c.swap);
        EXPECT_EQ(result.names, c.names);
        EXPECT_EQ(result.incompleteLines, c.incomplete);
    }
}

// One paste checked against a class. duplicates has one flag for each parsed name, in paste order,
// and toAdd lists the names that remain.
struct PlanCase
{
    const char* label;
    QList<NamePair> existing;
    QString pasted;
    std::vector<bool> duplicates;
    QList<NamePair> toAdd;
};

TEST(StudentAdditionPlannerTest, MarksNamesTheClassHasOrThePasteRepeats)
{
    const QList<NamePair> annaMueller{{"Anna", "Müller"}};
    // In a repeat the first occurrence stays new, so three lines of Tim Meyer give false, true,
    // true and one addition. The case with inner blanks is pasted with a semicolon because
    // splitting by words would collapse the double blank before the planner saw it.
    const std::vector<PlanCase> cases{
        {"case and surrounding blanks ignored", annaMueller, "anna müller", {true}, {}},
        {"umlauts are not folded", annaMueller, "Anna Mueller", {false}, {{"Anna", "Mueller"}}},
        {"repeat inside one paste", {}, "Tim Meyer\nTim Meyer\nTIM MEYER", {false, true, true}, {{"Tim", "Meyer"}}},
        {"first names and last names do not mix", {{"Meyer", "Tim"}}, "Tim Meyer", {false}, {{"Tim", "Meyer"}}},
        {"inner blanks are not collapsed",
         {{"Anna Maria", "Weber"}},
         "Weber;Anna  Maria",
         {false},
         {{"Anna  Maria", "Weber"}}},
        {"all present", annaMueller, "Müller, Anna", {true}, {}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.label);
        const StudentAdditionPlan plan =
            planStudentAdditions(c.existing, StudentImportService::parse(c.pasted, false).names);
        // Fatal, because the loop below reads students() at every index of the flags.
        ASSERT_EQ(plan.students().size(), static_cast<qsizetype>(c.duplicates.size()));
        int duplicates = 0;
        for (size_t i = 0; i < c.duplicates.size(); ++i) {
            EXPECT_EQ(plan.students()[static_cast<qsizetype>(i)].isDuplicate, c.duplicates[i]) << i;
            // Counted from the flags, so the expected total cannot drift from the table.
            duplicates += c.duplicates[i] ? 1 : 0;
        }
        QList<NamePair> toAdd;
        for (const PlannedStudent& student : plan.toAdd()) {
            toAdd.append({student.firstName, student.lastName});
        }
        EXPECT_EQ(toAdd, c.toAdd);
        EXPECT_EQ(plan.duplicateCount(), duplicates);
        EXPECT_EQ(plan.newCount(), static_cast<int>(c.toAdd.size()));
        // Holds even when every name is a duplicate and toAdd is empty: isEmpty speaks of the
        // planned names, not of the additions.
        EXPECT_FALSE(plan.isEmpty());
    }
    // Names already in the class do not count either; a paste without names gives an empty plan.
    EXPECT_TRUE(planStudentAdditions(annaMueller, {}).isEmpty());
}

TEST(PersonNameTest, TrimsAndRefusesBlankText)
{
    // The first value() unwraps the optional, the second reads the text of the name.
    EXPECT_EQ(PersonName::tryParse(QStringLiteral("  Anna Maria ")).value().value(), QStringLiteral("Anna Maria"));
    EXPECT_FALSE(PersonName::tryParse(QStringLiteral("   ")).has_value());
    EXPECT_FALSE(PersonName::tryParse(QString()).has_value());
}

}  // namespace
}  // namespace sorvantik
