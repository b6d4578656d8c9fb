/*
 * Checks the grade matrix's layout, keyboard and cell text rules as plain function calls, without
 * opening a view. Small builders make assessments, days and column widths; MatrixColumns::build
 * turns them into an ordered row of columns with offsets, and the geometry, scrolling and
 * stretching checks read from that. Later tests pass row and column references to the keyboard
 * writer, settle optimistic ticks out of order, and derive a row model whose cells are compared as
 * shown and as spoken. The tests share no mutable data, but the width tests need the app fonts
 * loaded before the first one measures text.
 */
#include "app/core/theme/app_fonts.h"
#include "app/features/grades/presentation/matrix/matrix_cells.h"
#include "app/features/grades/presentation/matrix/matrix_grid_geometry.h"
#include "app/features/grades/presentation/matrix/matrix_keyboard_writer.h"
#include "app/features/grades/presentation/matrix/matrix_layout_calculator.h"
#include "app/features/grades/presentation/matrix/optimistic_tick.h"
#include "packages/core/grading/grading_system_registry.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace sorvantik {
namespace {

// Sets just id and name, so the weight keeps the entity's default. The header test relies on that
// when it expects no weight badge for such an assessment.
AssessmentUIModel assessment(const QString& id, const QString& name = QStringLiteral("Test"))
{
    AssessmentEntity entity;
    entity.id = id;
    entity.name = name;
    return AssessmentUIModel(entity);
}

// The year is fixed at 2024, and the expected strings such as "Tag(2024-09-02)" and "03.09.2024"
// depend on it.
CalendarDay day(int month, int dayOfMonth)
{
    return CalendarDay::of(2024, month, dayOfMonth);
}

// Every width 10 except the add column (5), so offsets are easy to read.
MatrixColumnWidths evenWidths()
{
    MatrixColumnWidths widths;
    // The ids listed here are the ones the layout tests use. A new id must be added too: the
    // lookups answer unmeasured ids with 70 or 80, which would shift the offsets behind it.
    for (const char* id : {"a", "a1", "a2"}) {
        widths.assessmentWidths.insert(QString::fromLatin1(id), 10);
    }
    for (const char* id : {"c", "c1"}) {
        widths.checklistWidths.insert(QString::fromLatin1(id), 10);
    }
    widths.nameWidth = 100;
    widths.averageWidth = 10;
    widths.dayWidth = 10;
    widths.participationWidth = 10;
    widths.addWidth = 5;
    return widths;
}

MatrixColumns columnsWith(const QList<CalendarDay>& days, const QList<AssessmentUIModel>& assessments = {},
                          const QList<ChecklistEntity>& checklists = {})
{
    // build takes checklists first and assessments last, the reverse of this helper, which puts
    // days first because most callers need nothing else.
    return MatrixColumns::build(checklists, days, assessments, evenWidths());
}

TEST(MatrixColumnsTest, BuildsTheFixedOrderWithOffsetsAndFindsColumnsByIdentity)
{
    const MatrixColumns columns =
        columnsWith({day(9, 2), day(9, 3)}, {assessment("a1"), assessment("a2")},
                    {ChecklistEntity{.id = QStringLiteral("c1"), .name = QStringLiteral("Geld")}});
    QStringList order;
    for (const MatrixColumn& column : columns.columns()) {
        order.append(column.toString());
    }
    EXPECT_EQ(order.join(u' '),
              QStringLiteral("Gesamt Muendlich Schriftlich Leistung(a1) Leistung(a2) Neu Mitarbeit Checkliste(c1) "
                             "Tag(2024-09-02) Tag(2024-09-03)"));
    // Each offset is the sum of the widths before it. The one short step, 50 to 55, is the add
    // column of width 5, so "Mitarbeit" at index 6 starts at 55 and not 60.
    const QList<double> offsets{0, 10, 20, 30, 40, 50, 55, 65, 75, 85};
    for (int i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns.offsetAt(i), offsets[i]) << i;
    }
    // The last day starts at 85 and is 10 wide, which gives 95. The name column's 100 is not part
    // of this total.
    EXPECT_EQ(columns.totalWidth(), 95);
    EXPECT_EQ(MatrixColumns().totalWidth(), 0);

    // A renamed assessment and a day built anew are the same column; kinds never mix.
    EXPECT_EQ(columns.indexOf(MatrixColumn::assessment(assessment("a2", QStringLiteral("Umbenannt")))), 4);
    EXPECT_EQ(columns.indexOf(MatrixColumn::day(day(9, 3))), 9);
    // 4 September was not among the days passed to build, so the lookup answers -1 instead of the
    // nearest day.
    EXPECT_EQ(columns.indexOf(MatrixColumn::day(day(9, 4))), -1);
    EXPECT_EQ(MatrixColumn::totalAverage(), MatrixColumn::totalAverage());
    EXPECT_NE(MatrixColumn::totalAverage(), MatrixColumn::oralAverage());
    EXPECT_NE(MatrixColumn::assessment(assessment("x")),
              MatrixColumn::checklist(ChecklistEntity{.id = QStringLiteral("x")}));
    EXPECT_EQ(MatrixColRef::data(MatrixColumn::day(day(9, 2))).toString(), QStringLiteral("Daten(Tag(2024-09-02))"));
    // The id contains brackets itself, the same characters the column strings put around an id, so
    // reading the text back must not cut the id at its first closing bracket.
    EXPECT_EQ(MatrixRowRef::fromString(MatrixRowRef::student(QStringLiteral("s(1)")).toString()),
              MatrixRowRef::student(QStringLiteral("s(1)")));
    EXPECT_EQ(MatrixRowRef::fromString(QStringLiteral("Kopf")), MatrixRowRef::header());
}

TEST(MatrixColumnsTest, FocusStopsFollowTheColumnKinds)
{
    const MatrixColumns columns =
        columnsWith({day(9, 2)}, {assessment("a1")}, {ChecklistEntity{.id = QStringLiteral("c1")}});
    const MatrixGridGeometry geometry(columns, {QStringLiteral("s1")});
    const MatrixRowRef header = MatrixRowRef::header();
    const MatrixRowRef pupil = MatrixRowRef::student(QStringLiteral("s1"));
    // In the name column the two rows differ: the header corner does nothing, while a pupil's name
    // can be activated.
    EXPECT_FALSE(geometry.activates({header, MatrixColRef::name()}));
    EXPECT_TRUE(geometry.activates({pupil, MatrixColRef::name()}));
    struct Case
    {
        MatrixColumn column;
        // The expected answer for the header row. In the loop below c.header is this flag, while
        // plain header is the row reference declared above.
        bool header;
        bool body;
    };
    const Case cases[] = {
        {MatrixColumn::totalAverage(), false, true},
        {MatrixColumn::oralAverage(), false, true},
        {MatrixColumn::writtenAverage(), false, false},
        {MatrixColumn::assessment(assessment("a1")), true, true},
        {MatrixColumn::addAssessment(), true, false},
        {MatrixColumn::participationAverage(), false, true},
        {MatrixColumn::checklist(ChecklistEntity{.id = QStringLiteral("c1")}), false, true},
        {MatrixColumn::day(day(9, 2)), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry.activates({header, MatrixColRef::data(c.column)}), c.header)
            << c.column.toString().toStdString();
        EXPECT_EQ(geometry.activates({pupil, MatrixColRef::data(c.column)}), c.body)
            << c.column.toString().toStdString();
    }
    // The header counts as a row, so one pupil gives two. In the same way the name column comes on
    // top of the eight data columns, which gives nine.
    EXPECT_EQ(geometry.rows().size(), 2);
    EXPECT_EQ(geometry.cols().size(), columns.size() + 1);
}

TEST(MatrixColumnsTest, EntryCellIsTodayOrTheNextLessonDayElseTheLastDayElseTheTotal)
{
    const QStringList pupils{QStringLiteral("s1"), QStringLiteral("s2")};
    const QList<CalendarDay> days{day(9, 2), day(9, 9), day(9, 16)};
    struct Case
    {
        const char* name;
        QList<CalendarDay> days;
        CalendarDay today;
        QString expectedColumn;
    };
    // The rule picks the first day that is not before today. On 10 September the 9th is past, so
    // the 16th is chosen; on 1 December no day is left and the last one, again the 16th, is taken.
    const Case cases[] = {
        {"today is a lesson day", days, day(9, 9), QStringLiteral("Tag(2024-09-09)")},
        {"the next lesson day", days, day(9, 10), QStringLiteral("Tag(2024-09-16)")},
        {"before every day", days, day(8, 1), QStringLiteral("Tag(2024-09-02)")},
        {"all days past", days, day(12, 1), QStringLiteral("Tag(2024-09-16)")},
        {"no days", {}, day(9, 9), QStringLiteral("Gesamt")},
    };
    for (const Case& c : cases) {
        const auto cell = MatrixGridGeometry::entryCell(columnsWith(c.days), pupils, c.today);
        // Has to be an ASSERT, because the next lines dereference the optional cell.
        ASSERT_TRUE(cell) << c.name;
        EXPECT_EQ(cell->row, MatrixRowRef::student(QStringLiteral("s1"))) << c.name;
        EXPECT_EQ(cell->col.column().toString(), c.expectedColumn) << c.name;
    }
    // Without pupils there is no row to enter, so no cell comes back even though a day matches
    // today.
    EXPECT_FALSE(MatrixGridGeometry::entryCell(columnsWith(days), {}, day(9, 9)));
}

TEST(MatrixColumnsTest, ScrollTargetsVisibleRangeAnchorAndReveal)
{
    // Columns 0 … 9 at offsets 0 10 20 30 40 45 55 65 75 85 (one assessment, one checklist, 3 days).
    const MatrixColumns columns = columnsWith({day(9, 2), day(9, 9), day(9, 16)}, {assessment("a1")},
                                              {ChecklistEntity{.id = QStringLiteral("c")}});
    // The expectations below name columns by index, so a changed column count stops the test here
    // instead of failing each of them.
    ASSERT_EQ(columns.size(), 10);
    // The viewport covers 0 to 25. Column 2 spans 20 to 30 and is only partly visible, yet it
    // belongs to the range.
    EXPECT_EQ(columns.visibleRange(0, 0, 25), (ColumnRange{0, 2}));
    // From 47 to 67 the viewport cuts column 5 (45 to 55) and column 7 (65 to 75), and both count.
    EXPECT_EQ(columns.visibleRange(0, 47, 20), (ColumnRange{5, 7}));
    // The first argument widens the range on both sides: 5 - 4 gives 1, and 7 + 4 would give 11
    // but is held at the last index, 9.
    EXPECT_EQ(columns.visibleRange(4, 47, 20), (ColumnRange{1, 9}));
    EXPECT_EQ(MatrixColumns().visibleRange(4, 0, 100), ColumnRange{});

    // The entry day (9 September, column 8 ending at 85) goes to the right edge; it fits in a
    // wide viewport.
    EXPECT_EQ(columns.initialScrollOffset(day(9, 9), 30), 55);
    // Here 85 - 200 would be negative, so the offset stays at 0.
    EXPECT_EQ(columns.initialScrollOffset(day(9, 9), 200), 0);
    // With no days there is nothing to bring into view, so the offset is 0 although the columns
    // are wider than the viewport of 5.
    EXPECT_EQ(columnsWith({}).initialScrollOffset(day(9, 9), 5), 0);

    // A new assessment while scrolled 3 pixels into the checklist: the checklist stays in place.
    const MatrixColumns more = columnsWith({day(9, 2), day(9, 9), day(9, 16)}, {assessment("a1"), assessment("a2")},
                                           {ChecklistEntity{.id = QStringLiteral("c")}});
    // At 58 the old layout shows the checklist, which starts at 55, 3 pixels in. The second
    // assessment moves its start to 65, so 65 + 3 = 68 keeps the same pixels in view.
    EXPECT_EQ(more.anchoredOffset(columns, 58), 68);
    // Unchanged columns need no correction, and std::nullopt says so; a caller can tell this from
    // a real offset of 0.
    EXPECT_EQ(columns.anchoredOffset(columns, 58), std::nullopt);
    // A semester without the anchor column leaves the offset alone.
    EXPECT_EQ(columnsWith({day(12, 2)}).anchoredOffset(columns, 76), std::nullopt);
    // Wider columns keep the anchor too.
    MatrixColumnWidths wide = evenWidths();
    // Three average columns grow by 10 each, so the checklist's start moves from 55 to 85. The
    // participation column has a width of its own and does not grow.
    wide.averageWidth = 20;
    const MatrixColumns wider = MatrixColumns::build({ChecklistEntity{.id = QStringLiteral("c")}},
                                                     {day(9, 2), day(9, 9), day(9, 16)}, {assessment("a1")}, wide);
    EXPECT_EQ(wider.anchoredOffset(columns, 58), 88);

    // The column lies left of the viewport (30 to 50), so the offset becomes the column's own
    // start.
    EXPECT_EQ(columns.revealColumn(0, 30, 20), 0);
    // Column 8 ends at 85, right of the viewport, so it is brought to the right edge: 85 - 20 =
    // 65.
    EXPECT_EQ(columns.revealColumn(8, 30, 20), 65);
    // Column 3 spans 30 to 40 and is already in full view, so no scrolling is asked for.
    EXPECT_EQ(columns.revealColumn(3, 30, 20), std::nullopt);

    // Rows of 50 under their own header: a row above the viewport comes to its top, one below to
    // its bottom.
    EXPECT_EQ(matrixRevealRow(2, 50, 120, 200), 100);
    // Row 6 ends at 350, and 350 - 200 = 150 puts its lower edge on the viewport's.
    EXPECT_EQ(matrixRevealRow(6, 50, 0, 200), 150);
    // Row 3 ends exactly at 200; touching the edge counts as visible.
    EXPECT_EQ(matrixRevealRow(3, 50, 0, 200), std::nullopt);
    // An index of -1 names no row, so nothing scrolls.
    EXPECT_EQ(matrixRevealRow(-1, 50, 0, 200), std::nullopt);
    // The header adds one row height to the 35 pupils: 50 * 36 = 1800.
    EXPECT_EQ(matrixFrameMaxHeight(50, 35), 1800);
}

class MatrixWidthsTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. Qt silently substitutes another font when a
    // family is missing, and the text widths measured below would then be those of the substitute.
    static void SetUpTestSuite() { loadAppFonts(); }

    static QFont title()
    {
        QFont font(QStringLiteral("Roboto"));
        font.setPixelSize(16);
        return font;
    }
};

TEST_F(MatrixWidthsTest, WidthsFollowTextScaleAndDensityWithinTheirBounds)
{
    const QList<StudentUIModel> pupils;
    // One name is far too short and one far too long, so the first should land on the lower bound
    // and the second on the upper bound.
    const QList<AssessmentUIModel> assessments{assessment("short", QStringLiteral("T")),
                                               assessment("long", QString(60, u'W'))};
    const QList<ChecklistEntity> checklists{ChecklistEntity{.id = QStringLiteral("c"), .name = QStringLiteral("Geld")}};
    struct Case
    {
        double scale;
        int density;
    };
    // The scale multiplies the bounds and the density adds a fixed number of pixels per step. A
    // negative density narrows the columns: the name column at scale 1.0 and density -2 is 120 -
    // 10 = 110 wide.
    for (const Case c : {Case{1.0, 0}, Case{1.3, 0}, Case{1.0, -2}, Case{1.0, 1}, Case{1.3, 1}}) {
        const MatrixColumnWidths widths =
            MatrixLayoutCalculator::calculate({title(), c.scale, c.density}, checklists, pupils, assessments);
        const double s = c.scale;
        const double d = c.density;
        const std::string at = "scale " + std::to_string(s) + " density " + std::to_string(c.density);
        // Today's header, the widest day and month with the edit icon beside it, fits whole.
        EXPECT_GE(widths.dayWidth, 60 * s + 5 * d) << at;
        QFont bold = title();
        bold.setWeight(QFont::Bold);
        // Pixel sizes are whole numbers, so 16 * 1.3 = 20.8 is measured at 21.
        bold.setPixelSize(int(std::lround(16 * s)));
        // The first bound alone says nothing about the text. Here 28 pixels are taken off the
        // column and the bold date must still fit into the remainder.
        EXPECT_GE(widths.dayWidth - 4 - 16 - 8, QFontMetricsF(bold).horizontalAdvance(QStringLiteral("28.12."))) << at;
        // The add column is the exception that follows neither scale nor density.
        EXPECT_DOUBLE_EQ(widths.addWidth, 48) << at;
        // "Lernende" alone is narrower than the lower bound.
        EXPECT_DOUBLE_EQ(widths.nameWidth, 120 * s + 5 * d) << at;
        // At scale 1.3 and density 1 the lower bound is 91 + 8 = 99, and the upper bound for the
        // long name is 195 + 8 = 203.
        EXPECT_DOUBLE_EQ(widths.getAssessmentWidth("short"), 70 * s + 8 * d) << at;
        EXPECT_DOUBLE_EQ(widths.getAssessmentWidth("long"), 150 * s + 8 * d) << at;
        EXPECT_GE(widths.averageWidth, 80 * s + 8 * d) << at;
        EXPECT_LE(widths.averageWidth, 150 * s + 8 * d) << at;
        EXPECT_GE(widths.getCustomColumnWidth("c"), 80 * s + 5 * d) << at;
        // The fallback for an id that was not measured stays at 70, or 80 for a checklist,
        // whatever the scale and density.
        EXPECT_DOUBLE_EQ(widths.getAssessmentWidth("unmeasured"), 70) << at;
        EXPECT_DOUBLE_EQ(widths.getCustomColumnWidth("unmeasured"), 80) << at;
    }
    // The written average's label sets the averages' width; bold text at 1.3 is wider.
    const auto at = [&](double scale) {
        // The density is held at 0, so a difference between two calls comes from the scale alone.
        return MatrixLayoutCalculator::calculate({title(), scale, 0}, checklists, pupils, assessments).averageWidth;
    };
    EXPECT_GT(at(1.3), at(1.0));
}

TEST_F(MatrixWidthsTest, StretchingFillsAWideWindowRoundingDownAndRowHeightGrowsWithTheText)
{
    MatrixColumnWidths widths = evenWidths();
    // A fractional width makes the rounding visible: with a total of 78.3 the factor is about
    // 2.243, and 33.3 becomes 74.7, rounded down to 74.
    widths.assessmentWidths.insert(QStringLiteral("a"), 33.3);
    const MatrixColumns columns = MatrixColumns::build({}, {}, {assessment("a")}, widths);
    const double factor = MatrixLayoutCalculator::stretchFactor(widths, columns.totalWidth(), 400);
    EXPECT_DOUBLE_EQ(factor, 400 / (100 + columns.totalWidth()));
    const MatrixColumnWidths scaled = widths.scaled(factor);
    EXPECT_EQ(scaled.nameWidth, std::floor(100 * factor));
    EXPECT_EQ(scaled.addWidth, std::floor(5 * factor));
    EXPECT_EQ(scaled.getAssessmentWidth("a"), std::floor(33.3 * factor));
    const MatrixColumns stretched = MatrixColumns::build({}, {}, {assessment("a")}, scaled);
    // Rounding each width down keeps the sum within the window: 224 for the names and 173 for the
    // columns make 397. Rounding to the nearest pixel could push it past 400.
    EXPECT_LE(scaled.nameWidth + stretched.totalWidth(), 400);
    // Each of the six columns and the name column loses less than one pixel, so the gap at the
    // right stays below seven.
    EXPECT_GT(scaled.nameWidth + stretched.totalWidth(), 400 - stretched.size() - 1);
    // Content wider than the window, or no content: no stretching.
    EXPECT_EQ(MatrixLayoutCalculator::stretchFactor(widths, columns.totalWidth(), 50), 1.0);
    EXPECT_EQ(MatrixLayoutCalculator::stretchFactor(MatrixColumnWidths{}, 0, 400), 1.0);

    EXPECT_EQ(matrixRowHeight(title(), 1.0), 50);
    const double larger = matrixRowHeight(title(), 1.3);
    EXPECT_GT(larger, 50);
    EXPECT_LT(larger, 70);
    EXPECT_EQ(matrixRowHeight(title(), 1.3), larger);
}

TEST(MatrixKeyboardWriterTest, ATypedLabelIsLookedUpInTheCellsScale)
{
    const GradingSystemPtr grades = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    const GradingSystemPtr points = GradingSystemRegistry::fromId(QStringLiteral("punkte_0_15"));
    const GradingSystemPtr symbols = GradingSystemRegistry::fromId(QStringLiteral("fuenf_stufen"));
    // The label comes in as a variable, which QStringLiteral cannot take, so it is converted at
    // run time.
    const auto stored = [](const char* value) {
        GradeEntity grade;
        grade.value = Decimal::parse(QString::fromLatin1(value));
        return std::optional<GradeEntity>(grade);
    };
    // A grade entry that exists but has no value. It must not be taken for a graded cell when a
    // digit is typed.
    const auto noteOnly = [] {
        GradeEntity grade;
        grade.note = QStringLiteral("krank");
        return std::optional<GradeEntity>(grade);
    };
    struct Case
    {
        const char* name;
        GradingSystemPtr system;
        std::optional<GradeEntity> existing;
        const char* label;
        // Empty means that the typed label leads to no option, so there is nothing to store.
        std::optional<const char*> expected;
    };
    // The existing grade matters only through its value: typing the stored "2" again yields
    // nothing, while "3" replaces it. Labels are matched whole, so "1" on the points scale is 1
    // and does not wait for a second digit.
    const Case cases[] = {
        {"7 on 1 to 6", grades, std::nullopt, "7", std::nullopt},
        {"2 on 1 to 6", grades, std::nullopt, "2", "2"},
        {"the same value again", grades, stored("2"), "2", std::nullopt},
        {"another value", grades, stored("2"), "3", "3"},
        {"a note without value", grades, noteOnly(), "4", "4"},
        {"9 points", points, std::nullopt, "9", "9"},
        {"1 point, not 10 to 15", points, stored("12"), "1", "1"},
        {"a symbol scale has no digits", symbols, std::nullopt, "1", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<GradeOption> option =
            MatrixKeyboardWriter::typedOption(*c.system, c.existing, QString::fromLatin1(c.label));
        // Stops on a mismatch, because the comparison below dereferences both option and expected.
        ASSERT_EQ(option.has_value(), c.expected.has_value()) << c.name;
        if (option) {
            EXPECT_EQ(option->value, Decimal::parse(QString::fromLatin1(*c.expected))) << c.name;
        }
    }
}

TEST(MatrixSidewaysWheelTest, ShiftOrAHorizontalWheelMovesTheDaysAndThePlainWheelDoesNot)
{
    struct Case
    {
        const char* what;
        QPointF angle;
        // When the device reports pixels they win over the angle. The swipe with angle -24 moves
        // by its 7 pixels, not by the 12 that the angle would give at the rate of 60 for 120.
        QPointF pixels;
        bool shift;
        // Positive means toward later days, the opposite sign of the wheel's delta.
        double moved;
    };
    // Shift may arrive with the movement still vertical or already turned into a horizontal one,
    // and both must move the days by the same 60.
    const Case cases[] = {
        {"plain wheel down", {0, -120}, {}, false, 0},
        {"shift, wheel down: later days", {0, -120}, {}, true, 60},
        {"shift, wheel up: earlier days", {0, 120}, {}, true, -60},
        {"horizontal wheel to the left", {120, 0}, {}, false, -60},
        {"shift delivered as horizontal", {-120, 0}, {}, true, 60},
        {"touchpad swipe in pixels", {-24, 0}, {-7, 0}, false, 7},
        {"touchpad swipe down with shift", {0, -24}, {0, -7}, true, 7},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(matrixSidewaysWheel(c.angle, c.pixels, c.shift, 3), c.moved) << c.what;
    }
}

TEST(MatrixKeyboardWriterTest, OnlyAssessmentAndDayCellsOfAPupilAreTargets)
{
    const MatrixRowRef pupil = MatrixRowRef::student(QStringLiteral("s1"));
    // Row and column are taken by value, so each call can move its own copies into the cell and
    // pupil stays usable for the next call.
    const auto target = [&](MatrixRowRef row, MatrixColRef col) {
        return MatrixKeyboardWriter::targetOf({std::move(row), std::move(col)});
    };
    // The target carries the pupil's id and the day, all the writer needs to find the entry. Both
    // sides are MatrixWriteTarget, so a target of another kind compares as unequal.
    EXPECT_EQ(target(pupil, MatrixColRef::data(MatrixColumn::day(day(9, 2)))),
              MatrixWriteTarget(ParticipationTarget{QStringLiteral("s1"), day(9, 2)}));
    EXPECT_EQ(target(pupil, MatrixColRef::data(MatrixColumn::assessment(assessment("a")))),
              MatrixWriteTarget(AssessmentTarget{QStringLiteral("s1"), assessment("a")}));
    // The remaining column kinds. Averages are computed and checklists are not graded by typing,
    // so a digit there must not reach a write.
    for (const MatrixColumn& column :
         {MatrixColumn::totalAverage(), MatrixColumn::oralAverage(), MatrixColumn::writtenAverage(),
          MatrixColumn::addAssessment(), MatrixColumn::participationAverage(),
          MatrixColumn::checklist(ChecklistEntity{.id = QStringLiteral("c")})}) {
        EXPECT_EQ(target(pupil, MatrixColRef::data(column)), MatrixWriteTarget(NoTarget{}))
            << column.toString().toStdString();
    }
    EXPECT_EQ(target(pupil, MatrixColRef::name()), MatrixWriteTarget(NoTarget{}));
    // The day column is a target in a pupil's row, but not in the header: the row decides as well
    // as the column.
    EXPECT_EQ(target(MatrixRowRef::header(), MatrixColRef::data(MatrixColumn::day(day(9, 2)))),
              MatrixWriteTarget(NoTarget{}));
}

TEST(OptimisticTickTest, ALaterTickWinsAndTheBoxEndsOnTheStoredValue)
{
    // A failed tick comes back.
    OptimisticTick failed;
    // change shows the new value at once and returns a number for this write. settle needs that
    // number to know which write is being answered.
    const int first = failed.change(true);
    EXPECT_TRUE(failed.shown());
    // The last argument says whether the write succeeded. It did not, so the box falls back to the
    // stored value, which starts as false.
    failed.settle(first, true, false);
    EXPECT_FALSE(failed.shown());

    // Two ticks: the second's success stands whatever the first answers later.
    OptimisticTick twice;
    const int a = twice.change(true);
    const int b = twice.change(false);
    twice.settle(b, false, true);
    twice.setStored(false);
    // The older write reports success last. Taking its value would show a tick although the later
    // untick is what was stored.
    twice.settle(a, true, true);
    EXPECT_FALSE(twice.shown());

    // A failed first tick and a busy second one: the box shows what is stored, not a tick.
    OptimisticTick busy;
    const int tick = busy.change(true);
    const int untick = busy.change(false);
    busy.settle(untick, false, false);
    // The failed untick drops out, but the first tick is still unanswered, so its value shows
    // until it is settled too.
    EXPECT_TRUE(busy.shown());
    busy.settle(tick, true, false);
    EXPECT_FALSE(busy.shown());
    // Failed writes must leave the count as well; otherwise the box would go on looking busy.
    EXPECT_EQ(busy.pending(), 0);

    // A stored change from elsewhere shows.
    OptimisticTick elsewhere;
    elsewhere.setStored(true);
    EXPECT_TRUE(elsewhere.shown());
}

TEST(MatrixCellsTest, HeadersAndSpokenLabels)
{
    AssessmentEntity weighted;
    weighted.id = QStringLiteral("a");
    weighted.name = QStringLiteral("Diktat");
    weighted.weight = Decimal::parse(QStringLiteral("1.5"));
    const MatrixColumn column = MatrixColumn::assessment(AssessmentUIModel(weighted));
    // The separator comes from the caller, so the same weight reads 1,5 or 1.5.
    EXPECT_EQ(MatrixCells::header(column, day(9, 3), DecimalSeparator::comma).badge, QStringLiteral("x1,5"));
    EXPECT_EQ(MatrixCells::header(column, day(9, 3), DecimalSeparator::point).badge, QStringLiteral("x1.5"));
    EXPECT_EQ(MatrixCells::header(column, day(9, 3), DecimalSeparator::point).spoken,
              QStringLiteral("Leistung Diktat bearbeiten"));
    EXPECT_EQ(MatrixCells::header(MatrixColumn::assessment(assessment("b")), day(9, 3), DecimalSeparator::comma).badge,
              QString());

    const MatrixHeader today = MatrixCells::header(MatrixColumn::day(day(9, 3)), day(9, 3), DecimalSeparator::comma);
    // The header's short date has no leading zeros and no year, while the tooltip and the spoken
    // text give the full date.
    EXPECT_EQ(today.text, QStringLiteral("3.9."));
    EXPECT_TRUE(today.today);
    EXPECT_EQ(today.tone, QStringLiteral("primary"));
    EXPECT_EQ(today.tooltip, QStringLiteral("Schnellbewerten am 03.09.2024"));
    EXPECT_EQ(today.spoken, QStringLiteral("Schnellbewerten für 03.09.2024 öffnen"));
    // The same column with another current day: the mark comes from comparing the two dates.
    EXPECT_FALSE(MatrixCells::header(MatrixColumn::day(day(9, 3)), day(9, 4), DecimalSeparator::comma).today);
    EXPECT_EQ(MatrixCells::header(MatrixColumn::writtenAverage(), day(9, 4), DecimalSeparator::comma).text,
              QStringLiteral("Ø Schriftlich"));

    // Here "-" means that there is no grade and is spoken in words. The day cell test below covers
    // the scale in which "-" is a grade.
    EXPECT_EQ(MatrixCells::spokenLabel(QStringLiteral("Anna, 03.09.2024"), QStringLiteral("-"), {}, false, false, false,
                                       false),
              QStringLiteral("Anna, 03.09.2024, keine Note"));
    // The flags are spoken in a fixed order after the grade: late, homework, material, note.
    EXPECT_EQ(
        MatrixCells::spokenLabel(QStringLiteral("Anna, 03.09.2024"), QStringLiteral("2"), {}, true, true, true, true),
        QStringLiteral("Anna, 03.09.2024, 2, Verspätet, Hausaufgaben-Eintrag, Material vergessen, Notiz"));
    EXPECT_EQ(MatrixCells::spokenLabel(QStringLiteral("Anna, Durchschnitt Mitarbeit"), QStringLiteral("2,0"),
                                       QStringLiteral("+"), false, false, false, false),
              QStringLiteral("Anna, Durchschnitt Mitarbeit, 2,0 | +"));
}

// In the participation scale "++ … --" the "-" is a grade: a day without a grade shows nothing
// and is spoken "keine Note", Ben's "-" shows and is spoken as it stands.
TEST(MatrixCellsTest, AnEmptyDayReadsDifferentlyFromTheGradeDash)
{
    SchoolClassEntity symbols;
    symbols.id = QStringLiteral("c1");
    symbols.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    symbols.participationSystem = GradingSystemRegistry::fromId(QStringLiteral("fuenf_stufen"));
    // The value behind "-" is looked up by its label, so the test does not depend on the number
    // the scale gives it.
    std::optional<Decimal> dash;
    for (const GradeOption& option : symbols.participationSystem->options()) {
        if (option.label == QStringLiteral("-")) {
            dash = option.value;
        }
    }
    ASSERT_TRUE(dash);
    GradeEntity grade;
    grade.id = QStringLiteral("g1");
    grade.studentId = QStringLiteral("s1");
    grade.date = day(9, 3);
    grade.value = dash;
    grade.gradingSystemId = QStringLiteral("fuenf_stufen");
    // The copy keeps the pupil and the scale and loses only its value, so the two days differ in
    // what this test is about.
    GradeEntity noteOnly = grade;
    noteOnly.id = QStringLiteral("g2");
    noteOnly.date = day(9, 4);
    noteOnly.value.reset();
    noteOnly.note = QStringLiteral("Referat");
    const MatrixRowModel row = MatrixRowModel::derive(
        {}, {GradeUIModel(grade), GradeUIModel(noteOnly)}, {}, std::nullopt, symbols, 0, DecimalSeparator::comma, {},
        QStringLiteral("s1"), SchoolYearConfig::defaultFor(QStringLiteral("24/25"), QStringLiteral("DE")));
    // The current day is 9 October, so none of the September days is today and the tone is not
    // affected by that.
    const auto cellOn = [&](CalendarDay on) {
        return MatrixCells::body(MatrixColumn::day(on), row, QStringLiteral("Ben"), day(10, 9), false);
    };
    const MatrixCell graded = cellOn(day(9, 3));
    EXPECT_EQ(graded.text, QStringLiteral("-"));
    EXPECT_EQ(graded.tone, QStringLiteral("normal"));
    EXPECT_EQ(graded.spoken, QStringLiteral("Ben, 03.09.2024, -"));
    const MatrixCell noted = cellOn(day(9, 4));
    // The text stays empty although an entry exists; only the note flag and the spoken "Notiz"
    // tell this day from an empty one.
    EXPECT_EQ(noted.text, QString());
    EXPECT_TRUE(noted.note);
    EXPECT_EQ(noted.spoken, QStringLiteral("Ben, 04.09.2024, keine Note, Notiz"));
    const MatrixCell empty = cellOn(day(9, 5));
    EXPECT_EQ(empty.text, QString());
    EXPECT_EQ(empty.tone, QStringLiteral("dim"));
    EXPECT_EQ(empty.spoken, QStringLiteral("Ben, 05.09.2024, keine Note"));
}

TEST(MatrixCellsTest, AFailedResultShowsAWarningInTheAveragesOnly)
{
    // No grades and no result yet, so what the cells show below depends on the failure passed to
    // body.
    const MatrixRowModel row = MatrixRowModel::derive(
        {}, {}, {}, std::nullopt, SchoolClassEntity{}, 0, DecimalSeparator::comma, {}, QStringLiteral("s1"),
        SchoolYearConfig::defaultFor(QStringLiteral("24/25"), QStringLiteral("DE")));
    // make_exception_ptr wraps the error without throwing it, in the form body takes for a failed
    // result.
    const std::exception_ptr failure = std::make_exception_ptr(std::runtime_error("kaputt"));
    for (const MatrixColumn& column : {MatrixColumn::totalAverage(), MatrixColumn::oralAverage(),
                                       MatrixColumn::writtenAverage(), MatrixColumn::participationAverage()}) {
        const MatrixCell failed = MatrixCells::body(column, row, QStringLiteral("Anna"), day(9, 3), false, failure);
        EXPECT_EQ(failed.kind, QStringLiteral("warning")) << column.toString().toStdString();
        EXPECT_TRUE(failed.spoken.startsWith(QStringLiteral("Anna, Durchschnitt "))) << failed.spoken.toStdString();
        // Comparing with the length of the longest expected prefix for the total checks that some
        // words follow the label, without fixing their wording.
        EXPECT_GT(failed.spoken.size(), QStringLiteral("Anna, Durchschnitt gesamt, ").size());
        // Still loading: "-".
        const MatrixCell loading = MatrixCells::body(column, row, QStringLiteral("Anna"), day(9, 3), false);
        EXPECT_EQ(loading.text, QStringLiteral("-")) << column.toString().toStdString();
        EXPECT_EQ(loading.kind, QStringLiteral("value"));
    }
    // The same failure is passed for an assessment column, which must ignore it: a failed average
    // does not hide the single grades.
    const MatrixCell assessmentCell = MatrixCells::body(MatrixColumn::assessment(assessment("a")), row,
                                                        QStringLiteral("Anna"), day(9, 3), false, failure);
    EXPECT_EQ(assessmentCell.kind, QStringLiteral("value"));
}

}  // namespace
}  // namespace sorvantik
