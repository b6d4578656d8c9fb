/*
 * Pins the German wording of retention modes, scopes, questions and traces by calling the text
 * functions directly, without a database or page. The scopes are built by hand, and one table
 * compares each result with its full sentence. The other retention tests build some of their
 * expected texts with these same functions, so the wording itself has to be checked here against
 * literals.
 */
#include "app/features/settings/retention/retention_texts.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Copies the counts by name, while the tests fill them by position: classes, students, grades,
// holidays, school years, lessons. The remaining fields of the scope keep their defaults.
RetentionScope scopeOf(QStringList years, RetentionCounts counts)
{
    RetentionScope scope;
    scope.years = std::move(years);
    scope.classes = counts.classes;
    scope.students = counts.students;
    scope.grades = counts.grades;
    scope.holidays = counts.holidays;
    scope.schoolYears = counts.schoolYears;
    scope.untisLessons = counts.untisLessons;
    return scope;
}

TEST(RetentionTextsTest, NameModesScopesAndTraces)
{
    EXPECT_EQ(retentionModeLabel(AutoAfterYears{5}), QStringLiteral("Nach 5 Jahren automatisch löschen"));
    EXPECT_EQ(retentionModeLabel(AskAfterYears{4}), QStringLiteral("Nach 4 Jahren nachfragen"));
    EXPECT_EQ(retentionModeLabel(NeverDelete{}), QStringLiteral("Nie löschen"));
    // The short label leaves out whether the app asks or deletes, so both modes with 3 years read
    // the same.
    EXPECT_EQ(retentionDurationLabel(AutoAfterYears{3}), QStringLiteral("Nach 3 Jahren"));
    EXPECT_EQ(retentionDurationLabel(AskAfterYears{3}), QStringLiteral("Nach 3 Jahren"));
    EXPECT_EQ(retentionDurationLabel(NeverDelete{}), QStringLiteral("Nie löschen"));

    // The lesson count is 0 and therefore missing from the expected list; the parts without a
    // number appear along with the classes.
    const RetentionScope two = scopeOf({"19/20", "20/21"}, {2, 51, 730, 14, 2, 0});
    const QString twoList = QStringLiteral("2 Klassen, 51 Lernende, 730 Noten, Leistungsnachweise, Anwesenheiten und "
                                           "Ereignisse, Checklisten und Sitzpläne, Stundenplan-Serien, 14 Ferientage, "
                                           "2 Schuljahres-Einstellungen");
    struct Case
    {
        const char* name;
        QString actual;
        QString expected;
    };
    // A listed year with all counts at zero still means that nothing is due, while lessons without
    // any year are called old data. One year takes the singular verb, two the plural. In the list,
    // lessons come before holidays although the counts hold them the other way round. A trace
    // without year and counts drops the brackets too.
    const Case cases[] = {
        {"list", retentionScopeList(RetentionCounts::of(two)), twoList},
        {"only lessons and holidays", retentionScopeList({0, 0, 0, 3, 0, 40}),
         QStringLiteral("40 Stundenplan-Einträge, 3 Ferientage")},
        {"nothing", retentionScopeList({}), QString()},
        {"preview never", retentionPreview(NeverDelete{}, two), QStringLiteral("Es wird nichts automatisch gelöscht.")},
        {"preview empty", retentionPreview(AskAfterYears{3}, scopeOf({"19/20"}, {})),
         QStringLiteral("Damit ist derzeit nichts löschreif.")},
        {"preview lessons only", retentionPreview(AutoAfterYears{3}, scopeOf({}, {0, 0, 0, 0, 0, 5})),
         QStringLiteral("Damit werden alte Daten löschreif: 5 Stundenplan-Einträge.")},
        {"preview one year", retentionPreview(AskAfterYears{3}, scopeOf({"19/20"}, {1, 0, 0, 0, 1, 0})),
         QStringLiteral("Damit wird 1 Schuljahr löschreif: 1 Klassen, Leistungsnachweise, Anwesenheiten und "
                        "Ereignisse, Checklisten und Sitzpläne, Stundenplan-Serien, 1 Schuljahres-Einstellungen.")},
        {"preview two years", retentionPreview(AskAfterYears{3}, two),
         QStringLiteral("Damit werden 2 Schuljahre löschreif: ") + twoList + u'.'},
        {"question", retentionDeleteMessage(two),
         QStringLiteral("Schuljahr 19/20 und älter endgültig löschen: ") + twoList
             + QStringLiteral(".\n\nUnwiderruflich auf allen Geräten.")},
        {"question lessons only", retentionDeleteMessage(scopeOf({}, {0, 0, 0, 0, 0, 5})),
         QStringLiteral("Alte Daten endgültig löschen: 5 Stundenplan-Einträge.\n\nUnwiderruflich auf allen Geräten.")},
        {"trace", retentionTraceLabel({CalendarDay::of(2025, 8, 20), QStringLiteral("19/20"), 2, 51, 730, 14, 2, 0}),
         QStringLiteral("20.08.2025 – Schuljahr 19/20 und älter (") + twoList + u')'},
        {"bare trace", retentionTraceLabel({CalendarDay::of(2025, 8, 20), QString(), 0, 0, 0, 0, 0, 0}),
         QStringLiteral("20.08.2025 – Alte Daten")},
    };
    for (const Case& c : cases) {
        // This check does not stop the loop, so one run reports all differing rows, each by its
        // name.
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace sorvantik
