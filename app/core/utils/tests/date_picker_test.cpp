/*
 * Tests the choice of a day or a span of days at two levels. The model tests call DatePickerModel
 * directly and check clamping, the limits of the months and the two picks that make a span. The
 * view tests start a picker as a coroutine over a real window, find its cells and buttons by
 * object name, drive them with clicks or keys, and then wait for the result of the task.
 */
#include "app/core/utils/dates/date_picker_model.h"
#include "app/core/utils/dates/date_pickers.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QQuickItem>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Utils();

namespace sorvantik {
namespace {

// The address is not used any further; naming the function makes the linker bring in the code that
// registers the QML types, which it could otherwise drop from a static library.
[[maybe_unused]] const auto linkUtilsTypes = &qml_register_types_Sorvantik_Utils;

// Weekdays count from Monday as 1, so 4 March 2024 passes and Tuesday the 5th is refused.
bool mondaysOnly(CalendarDay day)
{
    return day.weekday() == 1;
}

TEST(DatePickerModelTest, InitialDayIsClampedAndARefusedOneOpensWithNothingChosen)
{
    struct Case
    {
        CalendarDay initial;
        DatePickerModel::Predicate predicate;
        std::optional<CalendarDay> chosen;
        // The month index counts from zero: March is 2.
        int shownYear, shownMonthIndex;
    };
    const CalendarDay tuesday = CalendarDay::of(2024, 3, 5);
    // A day outside the range moves to the nearer end, and the shown month moves with it: June
    // 2150 opens at January 2100. A day the predicate refuses is not replaced by a nearby Monday;
    // nothing is chosen, yet its month is still shown.
    const Case cases[] = {
        {tuesday, nullptr, tuesday, 2024, 2},
        {CalendarDay::of(2019, 6, 1), nullptr, CalendarDay::of(2020, 1, 1), 2020, 0},
        {CalendarDay::of(2150, 6, 1), nullptr, CalendarDay::of(2100, 1, 1), 2100, 0},
        {tuesday, mondaysOnly, std::nullopt, 2024, 2},
        {CalendarDay::of(2024, 3, 4), mondaysOnly, CalendarDay::of(2024, 3, 4), 2024, 2},
    };
    for (const Case& c : cases) {
        DatePickerModel model(c.initial, DatePickerModel::defaultFirstDate(), DatePickerModel::defaultLastDate(), {},
                              c.predicate);
        // Names the initial day in the message of a failed check, as all rows share the same
        // lines.
        SCOPED_TRACE(c.initial.toIso().toStdString());
        EXPECT_EQ(model.pickedDay(), c.chosen);
        EXPECT_EQ(model.canConfirm(), c.chosen.has_value());
        EXPECT_EQ(model.shownYear(), c.shownYear);
        EXPECT_EQ(model.shownMonthIndex(), c.shownMonthIndex);
    }
}

TEST(DatePickerModelTest, MonthsStayWithinTheRange)
{
    DatePickerModel model(CalendarDay::of(2020, 1, 15), DatePickerModel::defaultFirstDate(),
                          DatePickerModel::defaultLastDate(), {}, nullptr);
    // January 2020 is the first month of the range, so the step back leaves the title as it is.
    // After one step forward there is a month to go back to.
    EXPECT_FALSE(model.canGoBack());
    model.showPreviousMonth();
    EXPECT_EQ(model.monthTitle(), QStringLiteral("Januar 2020"));
    model.showNextMonth();
    EXPECT_EQ(model.monthTitle(), QStringLiteral("Februar 2020"));
    EXPECT_TRUE(model.canGoBack());
    EXPECT_FALSE(model.isSelectable(CalendarDay::of(2019, 12, 31)));
    // The last day belongs to the range: 1 January 2100 can be chosen, the 2nd cannot.
    EXPECT_TRUE(model.isSelectable(CalendarDay::of(2100, 1, 1)));
    EXPECT_FALSE(model.isSelectable(CalendarDay::of(2100, 1, 2)));
}

TEST(DatePickerModelTest, ASecondPickBeforeTheFirstStartsTheSpanAgain)
{
    DatePickerModel model(std::nullopt, DatePickerModel::defaultFirstDate(), DatePickerModel::defaultLastDate());
    const auto day = [](int d) { return CalendarDay::of(2024, 3, d); };
    model.pick(day(10));
    EXPECT_FALSE(model.canConfirm());
    // The 5th lies before the 10th, so it becomes the new start instead of an end. The 12th then
    // completes the span from 5 to 12.
    model.pick(day(5));
    EXPECT_FALSE(model.canConfirm());
    EXPECT_EQ(model.selectionText(), QStringLiteral("05.03.2024 – Ende wählen"));
    model.pick(day(12));
    ASSERT_TRUE(model.pickedSpan().has_value());
    EXPECT_EQ(*model.pickedSpan(), DaySpan(day(5), day(12)));
    model.pick(day(20));  // a complete span: a new one starts
    EXPECT_FALSE(model.pickedSpan().has_value());
    // Picking the start again as the end is allowed and gives a span of one day.
    model.pick(day(20));
    EXPECT_EQ(*model.pickedSpan(), DaySpan(day(20), day(20)));

    // Here just the start lies outside the range; it moves to the first day and the end stays.
    DatePickerModel clamped(DaySpan(CalendarDay::of(2018, 1, 1), CalendarDay::of(2020, 2, 1)),
                            DatePickerModel::defaultFirstDate(), DatePickerModel::defaultLastDate());
    EXPECT_EQ(*clamped.pickedSpan(), DaySpan(CalendarDay::of(2020, 1, 1), CalendarDay::of(2020, 2, 1)));
}

// The pickers as the teacher uses them: a real dialog over a window, driven by clicks and keys.
class DatePickerViewTest : public ::testing::Test
{
protected:
    test::QmlView qml{QSize(800, 800)};

    // The pickers need an item in a window to open over. If loading fails, the fatal assertion
    // makes the test body be skipped.
    void SetUp() override { ASSERT_TRUE(qml.load(QByteArray("import QtQuick\nItem {}\n"))); }

    // Cells are named without padding, for example day-2024-3-5. The lookup repeats until the cell
    // is visible and has a width, since a click needs an area to hit. After a timeout the last
    // lookup is returned, which can be null.
    QQuickItem* cell(CalendarDay day)
    {
        const QString name = QStringLiteral("day-%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
        QQuickItem* found = nullptr;
        test::waitUntil([&] {
            found = qml.findInWindow(name);
            return found != nullptr && found->isVisible() && found->width() > 0;
        });
        return found;
    }
    QQuickItem* button(const char* name) { return qml.findInWindow(QString::fromLatin1(name)); }
    template<typename T>
    std::optional<T> result(QCoro::Task<std::optional<T>>& task)
    {
        // The outer optional tells whether the task has ended, the inner one whether something was
        // chosen. Without the two levels a cancelled picker would look like one still open.
        std::optional<std::optional<T>> outcome;
        // Kept in a local so that the continuation lives through the wait; it writes to outcome by
        // reference.
        auto keep = task.then([&](std::optional<T> value) { outcome = value; });
        EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(std::nullopt);
    }
};

TEST_F(DatePickerViewTest, MondaysOnlyRefusesOtherDaysAndReturnsAMonday)
{
    DatePickerOptions options;
    options.selectableDayPredicate = mondaysOnly;
    auto task = showAppDatePicker(qml.root(), CalendarDay::of(2024, 3, 5), options);
    // Waiting for a cell also ensures that the dialog is there before button() is used, which
    // looks just once.
    ASSERT_NE(cell(CalendarDay::of(2024, 3, 5)), nullptr);
    qml.render();
    EXPECT_FALSE(button("confirmButton")->isEnabled());  // the refused Tuesday is not chosen

    test::click(cell(CalendarDay::of(2024, 3, 6)));
    qml.render();
    EXPECT_FALSE(button("confirmButton")->isEnabled());
    // 11 March 2024 is a Monday, so this click is accepted where Wednesday the 6th was not.
    test::click(cell(CalendarDay::of(2024, 3, 11)));
    ASSERT_TRUE(test::waitUntil([&] { return button("confirmButton")->isEnabled(); }));
    test::click(button("confirmButton"));
    EXPECT_EQ(result(task), CalendarDay::of(2024, 3, 11));
}

TEST_F(DatePickerViewTest, CancellingEitherPickerGivesNone)
{
    // Both pickers open with a valid choice, so an empty result can't come from having nothing to
    // return.
    auto single = showAppDatePicker(qml.root(), CalendarDay::of(2024, 3, 5));
    ASSERT_NE(cell(CalendarDay::of(2024, 3, 5)), nullptr);
    test::click(button("cancelButton"));
    EXPECT_EQ(result(single), std::nullopt);

    auto range = showAppDateRangePicker(qml.root(), DaySpan(CalendarDay::of(2024, 3, 5), CalendarDay::of(2024, 3, 8)));
    ASSERT_NE(cell(CalendarDay::of(2024, 3, 5)), nullptr);
    qml.render();
    test::key(qml.view(), Qt::Key_Escape);
    EXPECT_EQ(result(range), std::nullopt);
}

TEST_F(DatePickerViewTest, ARangeFromTwoClicksAcrossAMonth)
{
    auto task = showAppDateRangePicker(qml.root(), DaySpan(CalendarDay::of(2024, 3, 5), CalendarDay::of(2024, 3, 8)));
    // The picker opens with a complete span, so this click starts a new one.
    test::click(cell(CalendarDay::of(2024, 3, 20)));
    test::click(cell(CalendarDay::of(2024, 3, 12)));  // before the start: the span starts again
    test::click(button("nextMonth"));
    // The start on 12 March has to survive the change of month for this click to complete the
    // span.
    test::click(cell(CalendarDay::of(2024, 4, 3)));
    ASSERT_TRUE(test::waitUntil([&] { return button("confirmButton")->isEnabled(); }));
    test::click(button("confirmButton"));
    EXPECT_EQ(result(task), DaySpan(CalendarDay::of(2024, 3, 12), CalendarDay::of(2024, 4, 3)));
}

}  // namespace
}  // namespace sorvantik
