/*
 * Checks the value types of the pupil domain: the fixed set of absence types and its lookup by
 * code, the equality and hashes of status and event entities, and the name formats of the pupil
 * model. Each test builds its own values, so the tests can run alone or in any order. Where one
 * rule has several inputs, they stand in a table that a loop works through.
 */
#include "packages/class_register/students/absence_registry.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_event_ui_model.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/class_register/tests/student_fakes.h"
#include "packages/core/app_error.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

TEST(AbsenceRegistryTest, HoldsUnexcusedExcusedAndLateInThisOrder)
{
    struct Case
    {
        QString id;
        QString label;
        bool excused;
    };
    const std::vector<Case> expected{
        {"U", "Unentschuldigt", false}, {"E", "Entschuldigt", true}, {"V", "Verspätet", false}};
    // A fatal check, because the loop below indexes all() up to expected.size() and a shorter
    // registry would be read past its end.
    ASSERT_EQ(AbsenceRegistry::all().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const AbsenceType& type = AbsenceRegistry::all()[i];
        EXPECT_EQ(type.id(), expected[i].id);
        EXPECT_EQ(type.shortName(), expected[i].id);
        EXPECT_EQ(type.label(), expected[i].label);
        EXPECT_EQ(type.excused(), expected[i].excused);
        // Compares addresses, not values: fromId must hand out the very entry that all() holds,
        // not an equal copy.
        EXPECT_EQ(&AbsenceRegistry::fromId(expected[i].id), &type);
    }
    EXPECT_EQ(AbsenceRegistry::unexcused().id(), "U");
    EXPECT_EQ(AbsenceRegistry::excused().id(), "E");
    EXPECT_EQ(AbsenceRegistry::late().id(), "V");
}

TEST(AbsenceRegistryTest, UnknownCodesAreFormatErrors)
{
    // Codes must match exactly, so lower case, a leading blank, two codes run together and empty
    // text are refused like an unknown letter.
    for (const QString code : {"u", "e", "", " U", "UE", "X"}) {
        SCOPED_TRACE(code.toStdString());
        try {
            AbsenceRegistry::fromId(code);
            // Reached only when fromId returns; without it, a lookup that accepted the code would
            // pass the test.
            ADD_FAILURE() << "no error";
        } catch (const FormatException& error) {
            // The message ends with the code just as it was given, so " U" keeps its blank.
            EXPECT_EQ(error.message(), QStringLiteral("Unbekannter AbsenceType: ") + code);
        }
    }
}

TEST(AbsenceTypeTest, TypesAreEqualByCodeSoDecodedTypesFindTheRegistrysEntries)
{
    // Shares only the code "E" with the registry's entry; the other three arguments differ, so
    // equality must rest on the code alone.
    const AbsenceType decoded(QStringLiteral("E"), QStringLiteral("?"), QStringLiteral("anders"), false);
    EXPECT_EQ(decoded, AbsenceRegistry::excused());
    EXPECT_NE(decoded, AbsenceRegistry::unexcused());
    // A lookup by hash needs qHash to follow the same rule as ==. If the label went into the hash,
    // the decoded key would normally miss the entry and value() would return 0.
    QHash<AbsenceType, int> counts{{AbsenceRegistry::excused(), 1}};
    EXPECT_EQ(counts.value(decoded), 1);
    EXPECT_TRUE(QSet<AbsenceType>{AbsenceRegistry::excused()}.contains(decoded));
}

TEST(DailyStudentStatusEntityTest, EqualWhenAllSixFieldsAre)
{
    // The absence type comes from late() here and from fromId("V") in the second row, so both ways
    // of getting it must give equal rows with equal hashes.
    const DailyStudentStatusEntity base{
        "st1", "s1", CalendarDay::of(2024, 9, 2), AbsenceRegistry::late(), 10.0, Instant::fromEpochMillis(5000)};
    // The same row read again.
    DailyStudentStatusEntity reread{
        "st1", "s1", CalendarDay::of(2024, 9, 2), AbsenceRegistry::fromId("V"), 10.0, Instant::fromEpochMillis(5000)};
    EXPECT_EQ(reread, base);
    EXPECT_EQ(qHash(reread), qHash(base));

    // Each entry alters one field, so a comparison that leaves a field out fails under that
    // field's name. Eight entries cover six fields because the two optional ones are tested twice,
    // once with another value and once cleared.
    const std::vector<std::pair<const char*, std::function<void(DailyStudentStatusEntity&)>>> changes{
        {"id", [](auto& s) { s.id = "st2"; }},
        {"student", [](auto& s) { s.studentId = "s2"; }},
        {"date", [](auto& s) { s.date = CalendarDay::of(2024, 9, 3); }},
        {"absence type", [](auto& s) { s.absenceType = AbsenceRegistry::unexcused(); }},
        {"no absence type", [](auto& s) { s.absenceType.reset(); }},
        {"late minutes", [](auto& s) { s.lateMinutes = 10.5; }},
        {"no late minutes", [](auto& s) { s.lateMinutes.reset(); }},
        {"updated at only", [](auto& s) { s.updatedAt = Instant::fromEpochMillis(5001); }},
    };
    for (const auto& [field, change] : changes) {
        SCOPED_TRACE(field);
        // Starts from a new copy each time; with changes piling up, an earlier difference would
        // hide a field that the comparison ignores.
        DailyStudentStatusEntity changed = base;
        change(changed);
        EXPECT_NE(changed, base);
    }
}

TEST(StudentEventEntityTest, EqualWhenAllFiveFieldsAreAndTheWrapperFollows)
{
    const StudentEventEntity base{"e1", "s1", CalendarDay::of(2024, 9, 2), StudentEventRegistry::homeworkMissing(),
                                  Instant::fromEpochMillis(7000)};
    const StudentEventEntity reread{"e1", "s1", CalendarDay::of(2024, 9, 2),
                                    StudentEventRegistry::fromId("homework_missing"), Instant::fromEpochMillis(7000)};
    EXPECT_EQ(reread, base);
    EXPECT_EQ(qHash(reread), qHash(base));
    // The wrapper has to take equality and hash from the entity it holds, so two wrappers around
    // separately built but equal entities are equal too.
    EXPECT_EQ(StudentEventUIModel{reread}, StudentEventUIModel{base});
    EXPECT_EQ(qHash(StudentEventUIModel{reread}), qHash(StudentEventUIModel{base}));

    StudentEventEntity other = base;
    other.eventType = StudentEventRegistry::materialMissing();
    EXPECT_NE(other, base);
    EXPECT_NE(StudentEventUIModel{other}, StudentEventUIModel{base});
    // Puts the event type back, so that the timestamp, later by one millisecond, is the only
    // difference left.
    other = base;
    other.updatedAt = Instant::fromEpochMillis(7001);
    EXPECT_NE(other, base);
}

TEST(StudentUIModelTest, DisplayNameIsLastCommaFirstOrTheFirstNameAlone)
{
    struct Case
    {
        QString first;
        QString last;
        QString displayName;
    };
    // Names are trimmed before they are joined, so a last name of three blanks counts as missing
    // and leaves "Anna" alone. The rule is not symmetric: a missing first name keeps the comma and
    // the blank, as in "Übel, ".
    const std::vector<Case> cases{
        {"Anna", "Berg", "Berg, Anna"},
        {"Jörg", "Müller", "Müller, Jörg"},
        {" Ärne ", "  Öztürk ", "Öztürk, Ärne"},
        {"Anna", "", "Anna"},
        {"Anna", "   ", "Anna"},
        {"", "Übel", "Übel, "},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.first + u'|' + c.last).toStdString());
        const StudentUIModel model(test::student("s1", c.first, c.last));
        EXPECT_EQ(model.displayName(), c.displayName);
        EXPECT_EQ(model.name(NameFormat::lastFirst), c.displayName);
    }
}

TEST(StudentUIModelTest, NamesInEveryFormatAlsoThroughTheFormatterValue)
{
    // Declared outside the inner block so that it is called after the model is destroyed. It must
    // therefore own the names it formats and not refer back to the model.
    std::function<QString(NameFormat)> formatter;
    {
        const StudentUIModel model(test::student("s1", "Jörg", "Müller"));
        EXPECT_EQ(model.student().id, "s1");
        EXPECT_EQ(model.name(NameFormat::firstLast), "Jörg Müller");
        EXPECT_EQ(model.name(NameFormat::firstOnly), "Jörg");
        EXPECT_EQ(model.name(NameFormat::lastOnly), "Müller");
        formatter = model.nameFormatter();
    }
    // The formatter outlives the model it came from.
    EXPECT_EQ(formatter(NameFormat::firstLast), "Jörg Müller");
    EXPECT_EQ(formatter(NameFormat::lastFirst), "Müller, Jörg");
}

}  // namespace
}  // namespace sorvantik
