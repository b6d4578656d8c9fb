/*
 * Checks two sets of rules without opening a dialog or a database: which grade an input starts on
 * for a given scale and stored value, and which German texts the override dialog shows. The first
 * runs as a table of cases, the second calls the dialog's static functions directly.
 */
#include "app/features/grades/presentation/dialogs/grade_override_dialog.h"
#include "app/features/grades/presentation/quick_grading/initial_grade_selection.h"
#include "packages/core/grading/grading_system_registry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// A null text stands for no grade at all, which lets a table row say that nothing is stored or
// selected.
std::optional<Decimal> value(const char* text)
{
    if (text == nullptr) {
        return std::nullopt;
    }
    return Decimal::parse(QString::fromLatin1(text));
}

TEST(InitialGradeSelectionTest, AValueTheScaleCannotShowStartsAtItsDefaultOrBestValue)
{
    struct Case
    {
        const char* name;
        const char* system;
        const char* stored;
        const char* selected;
    };
    // Each row gives the scale, the stored value and the expected start. For example, 2.005 lies
    // 0.005 from option 2 and is kept unrounded, while 130 lies outside the percent bounds and
    // gives way to 80.
    const Case cases[] = {
        {"2.3 is no points option: the points scale's best", "punkte_0_15", "2.3", "15"},
        {"a points option stays", "punkte_0_15", "11", "11"},
        {"a grade option stays", "noten_1_6", "2", "2"},
        {"within 0.01 of an option it stays as stored", "noten_1_6", "2.005", "2.005"},
        {"a percent value inside the bounds stays", "percent", "85", "85"},
        {"a percent value outside starts at the preset 80", "percent", "130", "80"},
        {"a symbol that exists stays", "fuenf_stufen", "3", "3"},
        {"a symbol that does not exist starts at the best", "fuenf_stufen", "9", "1"},
        {"no value selects nothing", "noten_1_6", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const GradingSystemPtr system = GradingSystemRegistry::fromId(QString::fromLatin1(c.system));
        // Both sides are compared as decimals, not texts, and the row's name goes into the failure
        // message.
        EXPECT_EQ(initialGradeSelection(value(c.stored), *system), value(c.selected)) << c.name;
    }
}

TEST(GradeOverrideDialogTextsTest, TitleAndExplanationFollowKindScopeAndCountry)
{
    // The wording of the scope depends on the country: the first half is "1. Halbjahr" for DE, the
    // second "2. Semester" for AT.
    const Terminology& germany = Terminology::forCountry(QStringLiteral("DE"));
    const Terminology& austria = Terminology::forCountry(QStringLiteral("AT"));
    EXPECT_EQ(GradeOverrideDialog::title(GradeOverrideKind::total, GradeScope::year, germany, QStringLiteral("Anna")),
              QStringLiteral("Gesamtnote · Schuljahr\nAnna"));
    EXPECT_EQ(GradeOverrideDialog::title(GradeOverrideKind::oral, GradeScope::semester1, germany, QStringLiteral("B")),
              QStringLiteral("Mündliche Endnote · 1. Halbjahr\nB"));
    EXPECT_EQ(GradeOverrideDialog::title(GradeOverrideKind::participation, GradeScope::semester2, austria,
                                         QStringLiteral("C")),
              QStringLiteral("Mitarbeitsnote · 2. Semester\nC"));
    EXPECT_EQ(GradeOverrideDialog::explanationOf(GradeOverrideKind::oral),
              QStringLiteral("Diese Note überschreibt die automatische Berechnung."));
    EXPECT_TRUE(GradeOverrideDialog::explanationOf(GradeOverrideKind::participation).endsWith("bleiben erhalten."));
    EXPECT_TRUE(GradeOverrideDialog::explanationOf(GradeOverrideKind::total).contains("samt der Gewichtung"));
}

}  // namespace
}  // namespace sorvantik
