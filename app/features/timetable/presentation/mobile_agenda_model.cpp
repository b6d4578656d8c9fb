/*
 * Drives a one-day view of the timetable with a strip of five weekday chips. The selected weekday
 * is owned by timetableNavProvider: day steps, swipes and chip taps only call its notifier, and
 * the watch in the constructor brings the change back into m_selected and starts a rebuild.
 * rebuildView() derives the look of the day, its entries, the chips and the grid rows from the
 * data the base class holds.
 */
#include "app/features/timetable/presentation/mobile_agenda_model.h"

#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/features/grades/providers.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "app/features/timetable/timetable_nav_controller.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

ChipStripMeasures ChipStripMeasures::of(double width)
{
    ChipStripMeasures measures;
    // Each of the five slots gets a fifth of the width, at most 54; a negative width counts as 0.
    // Width 300 gives slot 54, gap 8 and label width 28; width 220 gives slot 44, gap 4 and label
    // width 22.
    measures.slot = std::min(int(std::floor(std::max(0.0, width) / 5)), 54);
    measures.gap = std::clamp(measures.slot - 40, 2, 8);
    measures.labelWidth = measures.slot - measures.gap - 18;
    return measures;
}

MobileAgendaModel::MobileAgendaModel(QObject* parent)
    : TimetableGridViewModel(parent)
    , m_slots(new SlotRowsModel(this))
    , m_tiles(new TileRowsModel(this))
{
    // The navigation state can change without the weekday changing; comparing first avoids a
    // needless rebuild.
    watch(timetableNavProvider, [this](const TimetableNavState& state) {
        if (state.selectedDay == m_selected) {
            return;
        }
        m_selected = state.selectedDay;
        rebuild();
    });
}

void MobileAgendaModel::setStripWidth(qreal width)
{
    // Treats nearly equal widths as unchanged, so rounding during layout does not emit
    // stripChanged.
    if (qFuzzyCompare(width, m_stripWidth)) {
        return;
    }
    m_stripWidth = width;
    m_measures = ChipStripMeasures::of(width);
    Q_EMIT stripChanged();
}

std::optional<CalendarDay> MobileAgendaModel::selectedDay() const
{
    const std::optional<CalendarDay> monday = mondayDay();
    // Weekdays count from 1 for Monday, hence the minus one: 3 gives Monday plus two days,
    // Wednesday. Without a known Monday there is no date.
    return monday ? std::optional(monday->startOfWeek().addDays(m_selected - 1)) : std::nullopt;
}

QString MobileAgendaModel::selectedDate() const
{
    const std::optional<CalendarDay> day = selectedDay();
    return day ? day->toIso() : QString();
}

bool MobileAgendaModel::selectedIsToday() const
{
    const std::optional<CalendarDay> day = selectedDay();
    return day && day == today();
}

bool MobileAgendaModel::showNowLine() const
{
    // m_dayLook is set in rebuildView(), so the answer reflects the last rebuild.
    return selectedIsToday() && !m_dayLook.blocked;
}

std::optional<int> MobileAgendaModel::preferredDay() const
{
    return selectedIsToday() ? std::optional(m_selected) : std::nullopt;
}

double MobileAgendaModel::scale() const
{
    // Density 0 stands in while there is no theme data.
    return densityBasePpm(themeData() ? themeData()->visualDensity : 0);
}

const Family<StreamProvider<WeekCoverage>, CalendarDay>& MobileAgendaModel::coverageFamily() const
{
    return coverageDayProvider;
}

QString MobileAgendaModel::previousGlyph() const
{
    return iconText(materialIcon<"chevron_left">());
}

QString MobileAgendaModel::nextGlyph() const
{
    return iconText(materialIcon<"chevron_right">());
}

void MobileAgendaModel::previousDay()
{
    if (Container* session = container(); session != nullptr && !session->isDisposed()) {
        session->notifier(timetableNavProvider)->previousDay();
    }
}

void MobileAgendaModel::nextDay()
{
    if (Container* session = container(); session != nullptr && !session->isDisposed()) {
        session->notifier(timetableNavProvider)->nextDay();
    }
}

// Returns true when the request was passed on, and false for the day already selected, a weekday
// outside 1 to 5 or a missing session. m_selected is not touched here; it follows through the
// watch.
bool MobileAgendaModel::selectDay(int weekday)
{
    Container* session = container();
    if (weekday == m_selected || weekday < 1 || weekday > 5 || session == nullptr || session->isDisposed()) {
        return false;
    }
    session->notifier(timetableNavProvider)->selectDay(weekday);
    return true;
}

bool MobileAgendaModel::swipe(qreal velocityX)
{
    // A positive velocity, a swipe to the right, goes back a day and a negative one goes forward.
    // A speed of exactly the threshold is not a swipe.
    if (velocityX > agendaSwipeVelocity) {
        previousDay();
        return true;
    }
    if (velocityX < -agendaSwipeVelocity) {
        nextDay();
        return true;
    }
    return false;
}

QVariantMap MobileAgendaModel::chipFor(int weekday, const TimetableDayData& day) const
{
    const DayLook look = dayLook(themeData(), day);
    const bool blocked = look.blocked;
    const std::optional<CalendarDay> monday = mondayDay();
    const std::optional<CalendarDay> date =
        monday ? std::optional(monday->startOfWeek().addDays(weekday - 1)) : std::nullopt;
    const bool selected = weekday == m_selected;
    const bool isToday = date && date == today();
    const QString name = weekdayShortName(weekday);
    QVariant labelColor;
    // Selection wins over a blocked day. If neither applies, the colour stays an invalid QVariant,
    // meaning the chip has none of its own.
    if (selected && themeData()) {
        labelColor = toQColor(themeData()->scheme.primary);
    } else if (blocked) {
        labelColor = look.accent;
    }
    // For the outline, selection is tested before today: a selected chip gets 1.5 even if it is
    // today, an unselected today 2.0, the others 1.0.
    return {{QStringLiteral("weekday"), weekday},
            {QStringLiteral("label"), name},
            {QStringLiteral("tooltip"), date ? name + QLatin1Char(' ') + DateHelper::formatDate(*date) : name},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("isToday"), isToday},
            {QStringLiteral("tint"), blocked ? QVariant(look.tint) : QVariant()},
            {QStringLiteral("labelColor"), labelColor},
            {QStringLiteral("outlineWidth"), selected ? 1.5 : (isToday ? 2.0 : 1.0)},
            {QStringLiteral("primaryOutline"), selected || isToday}};
}

void MobileAgendaModel::rebuildView()
{
    const TimetableDayData day = dayOf(dayList(), m_selected);
    m_dayLook = dayLook(themeData(), day);
    m_dayEntries.clear();
    for (const UntisDayEntry& entry : day.dayEntries) {
        m_dayEntries.append(QVariant::fromValue(entry));
    }
    m_chips.clear();
    // All five chips are rebuilt, since a new selection changes both the chip it leaves and the
    // one it reaches.
    for (int weekday = 1; weekday <= 5; ++weekday) {
        m_chips.append(chipFor(weekday, dayOf(dayList(), weekday)));
    }
    // The two row models remain the same objects and only receive new rows, so a view bound to
    // them keeps its model.
    m_slots->setRows(slotRows(gridGeometry(), m_selected, unitList(), visiblePeriods(), axis()));
    m_tiles->setRows(tileRows(gridGeometry(), m_selected, axis()));
}

}  // namespace sorvantik
