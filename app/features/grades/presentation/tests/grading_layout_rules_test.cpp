/*
 * Pins down the plain calculations behind the grading views, without a window: layout class,
 * button grid, semester labels, late minutes and title text. Most tests run a table of inputs
 * through one static function, with values on both sides of each limit. The title model is the
 * exception: it holds state, so its setters are called before its texts are read.
 */
#include "app/features/grades/presentation/grade_button_grid.h"
#include "app/features/grades/presentation/quick_grading/grading_flow_layout.h"
#include "app/features/grades/presentation/dialogs/late_minutes.h"
#include "app/features/grades/presentation/quick_grading/quick_grading_title_model.h"
#include "app/features/grades/presentation/semester_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvantik {
namespace {

TEST(GradingFlowLayoutTest, CompactBelowAHeightOf600AndWideOnlyWhenCompactFrom640)
{
    struct Case
    {
        QSizeF size;
        bool compact;
        bool wide;
    };
    // The width counts only once the height is below 600: 640x599 is wide, while 2000x600 is
    // neither compact nor wide.
    const Case cases[] = {
        {{700, 500}, true, true},   {{1000, 700}, false, false}, {{640, 599}, true, true},  {{639, 599}, true, false},
        {{640, 600}, false, false}, {{2000, 600}, false, false}, {{400, 300}, true, false},
    };
    for (const Case& c : cases) {
        const GradingFlowLayout layout = GradingFlowLayout::of(c.size);
        EXPECT_EQ(layout.compact, c.compact) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(layout.wide, c.wide) << c.size.width() << "x" << c.size.height();
    }
}

TEST(GradeButtonGridTest, FitsTheButtonsIntoTheWidthOffered)
{
    struct Case
    {
        const char* name;
        int options;
        std::optional<double> width;
        double textScale;
        int perRow;
        double buttonWidth;
        double buttonHeight;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The widths work out with gaps of 8: 300 less four gaps is 268, and a fifth of that is 53.6.
    // Without a usable width the grid takes 55 per option, so five options get 275 and (275 - 32)
    // / 5 = 48.6. Sixteen options in 1000 would get 118 each and are held at 55.
    const Case cases[] = {
        {"ten options in 300: five per row", 10, 300.0, 1.0, 5, 53.6, 48},
        {"five options unbounded: w = 275", 5, std::nullopt, 1.0, 5, 48.6, 48},
        {"an infinite width counts as unbounded", 5, infinity, 1.0, 5, 48.6, 48},
        {"not a number counts as unbounded: w = 330", 6, nan, 1.0, 6, 48.333333333333336, 48},
        {"wide: at most 8 per row, at most 55 wide", 16, 1000.0, 1.0, 8, 55, 48},
        {"never more per row than options", 3, 1000.0, 1.0, 3, 55, 48},
        {"narrow: at least one", 6, 40.0, 1.0, 1, 40, 48},
        {"large text raises the height", 6, 400.0, 1.5, 6, 55, 52},
    };
    for (const Case& c : cases) {
        const GradeButtonGrid grid = GradeButtonGrid::of(c.options, c.width, c.textScale);
        EXPECT_EQ(grid.perRow, c.perRow) << c.name;
        // Widths come out of divisions such as 290 / 6, which have no exact binary value, so they
        // are compared with a tolerance.
        EXPECT_NEAR(grid.buttonWidth, c.buttonWidth, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(grid.buttonHeight, c.buttonHeight) << c.name;
    }
}

TEST(SemesterLabelsTest, UseTheCountrysWordingAndAbbreviateWhenCompact)
{
    struct Case
    {
        const char* country;
        bool compact;
        std::array<const char*, 3> labels;
    };
    const Case cases[] = {
        {"DE", false, {"1. Halbjahr", "2. Halbjahr", "Schuljahr"}},
        {"DE", true, {"1. HJ", "2. HJ", "Jahr"}},
        {"AT", false, {"1. Semester", "2. Semester", "Schuljahr"}},
        {"AT", true, {"1. Sem.", "2. Sem.", "Jahr"}},
        {"CH", false, {"1. Semester", "2. Semester", "Schuljahr"}},
        {"CH", true, {"1. Sem.", "2. Sem.", "Jahr"}},
        {"LU", true, {"1. HJ", "2. HJ", "Jahr"}},
    };
    for (const Case& c : cases) {
        const QList<SemesterChoice> choices =
            SemesterLabels::choices(Terminology::forCountry(QString::fromUtf8(c.country)), c.compact);
        // Stops here on a wrong size, because the loop below indexes three entries.
        ASSERT_EQ(choices.size(), 3);
        // The whole year has the value 0 but comes last, so a choice's position is not its value.
        const int values[] = {1, 2, 0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(choices[i].value, values[i]);
            EXPECT_EQ(choices[i].label, QString::fromUtf8(c.labels[i])) << c.country << " " << c.compact;
        }
    }
    // Chips abbreviate below 380, the app bar's segments below 450.
    EXPECT_TRUE(SemesterLabels::chipsCompact(379));
    EXPECT_FALSE(SemesterLabels::chipsCompact(380));
    EXPECT_TRUE(SemesterLabels::segmentsCompact(449));
    EXPECT_FALSE(SemesterLabels::segmentsCompact(450));
}

TEST(LateMinutesTest, TheFieldTakesOneToThreeDigitsAndShownMinutesStayWithin999)
{
    struct Parse
    {
        const char* text;
        std::optional<double> minutes;
    };
    // Leading zeros are allowed within the three digits, so "007" is 7. Signs, decimal points and
    // digits of other scripts make the whole text invalid, and "1000" is refused, not cut down to
    // 999.
    const Parse parses[] = {
        {"5", 5.0},
        {"0", 0.0},
        {"999", 999.0},
        {"007", 7.0},
        {"", std::nullopt},
        {"1000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"-5", std::nullopt},
        {"5.5", std::nullopt},
        {"nan", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const Parse& p : parses) {
        EXPECT_EQ(LateMinutes::parse(QString::fromUtf8(p.text)), p.minutes) << p.text;
    }
    struct Shown
    {
        double stored;
        int minutes;
    };
    // Halves round up, so 4.5 shows as 5. The limits have to apply before the conversion to int,
    // since converting 1e300 or an infinity would be undefined behaviour; not a number shows as 0.
    const Shown shown[] = {
        {5, 5},
        {4.5, 5},
        {0, 0},
        {999.4, 999},
        {1e300, 999},
        {-3, 0},
        {std::numeric_limits<double>::infinity(), 999},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Shown& s : shown) {
        EXPECT_EQ(LateMinutes::shown(s.stored), s.minutes) << s.stored;
    }
}

TEST(QuickGradingTitleModelTest, ShowsClassAndDateOrAPlaceholderOfTheSameWidthWhileLoading)
{
    QuickGradingTitleModel title;
    title.setClassName(QStringLiteral("<b>5a</b>"));
    title.setDate(QStringLiteral("2024-10-07"));
    EXPECT_EQ(title.prefix(), QStringLiteral("<b>5a</b> · "));
    EXPECT_EQ(title.dateText(), QStringLiteral("07.10.2024"));
    // The date stays set; only its display changes while loading.
    title.setLoading(true);
    // U+2007 is the figure space, as wide as a digit in fonts with equal digit widths. With the
    // dots kept in place, the title does not jump when the date appears.
    EXPECT_EQ(title.dateText(), QStringLiteral("\u2007\u2007.\u2007\u2007.\u2007\u2007\u2007\u2007"));
    EXPECT_EQ(title.dateText().size(), QStringLiteral("07.10.2024").size());
    EXPECT_EQ(title.tooltip(), QStringLiteral("Datum wechseln"));
}

}  // namespace
}  // namespace sorvantik
