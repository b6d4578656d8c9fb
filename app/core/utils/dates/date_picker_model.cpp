/*
 * Holds the choice and the shown month of a date picker and answers what the month grid asks about
 * a day. pick() changes the choice by mode, the month steps move m_shown, and both raise
 * m_revision so that day cells are computed again. confirm(), cancel() and the destructor end in
 * finish(), which reports the outcome a single time. Afterwards pick() is ignored, so the answer
 * read through pickedDay() or pickedSpan() stays as it was.
 */
#include "app/core/utils/dates/date_picker_model.h"

#include "app/core/utils/dates/date_helper.h"

#include <QLocale>

#include <algorithm>

namespace sorvantik {

DatePickerModel::DatePickerModel(CalendarDay initial, CalendarDay first, CalendarDay last, QString helpText,
                                 Predicate predicate, QObject* parent)
    : QObject(parent)
    , m_mode(Mode::singleDay)
    , m_first(first)
    , m_last(std::max(first, last))
    , m_helpText(std::move(helpText))
    , m_predicate(std::move(predicate))
    , m_shown(initial)
{
    const CalendarDay day = clamp(initial);
    showMonthOf(day);
    if (isSelectable(day)) {
        m_start = day;
    }
}

DatePickerModel::DatePickerModel(std::optional<DaySpan> initial, CalendarDay first, CalendarDay last, QObject* parent)
    : QObject(parent)
    , m_mode(Mode::range)
    , m_first(first)
    , m_last(std::max(first, last))
    , m_shown(first)
{
    if (initial) {
        // Both ends are clamped separately: with bounds of 1 January 2020 and 1 January 2100, a
        // span from 20 December 2019 to 10 January 2020 opens as 1 to 10 January 2020.
        m_start = clamp(initial->start());
        m_end = clamp(initial->end());
        showMonthOf(*m_start);
    } else {
        showMonthOf(clamp(CalendarDay::fromDate(QDate::currentDate())));
    }
}

DatePickerModel::~DatePickerModel()
{
    finish(false);
}

QString DatePickerModel::title() const
{
    if (!m_helpText.isEmpty()) {
        return m_helpText;
    }
    return m_mode == Mode::range ? QStringLiteral("Zeitraum auswählen") : QStringLiteral("Datum auswählen");
}

QString DatePickerModel::monthTitle() const
{
    return QLocale(QLocale::German, QLocale::Germany).standaloneMonthName(m_shown.month()) + u' '
           + QString::number(m_shown.year());
}

bool DatePickerModel::canGoBack() const
{
    // Compares firsts of months: with m_first on 15 March, the page of 1 March is the earliest,
    // although that day itself lies before m_first.
    return m_shown > CalendarDay::of(m_first.year(), m_first.month(), 1);
}

bool DatePickerModel::canGoForward() const
{
    return m_shown < CalendarDay::of(m_last.year(), m_last.month(), 1);
}

QString DatePickerModel::selectionText() const
{
    if (m_mode == Mode::singleDay) {
        return m_start ? DateHelper::formatDate(*m_start) : QStringLiteral("Kein Datum gewählt");
    }
    if (!m_start) {
        return QStringLiteral("Beginn wählen");
    }
    if (!m_end) {
        return DateHelper::formatDate(*m_start) + QStringLiteral(" – Ende wählen");
    }
    return DateHelper::formatDate(*m_start) + QStringLiteral(" – ") + DateHelper::formatDate(*m_end);
}

bool DatePickerModel::canConfirm() const
{
    return m_mode == Mode::singleDay ? m_start.has_value() : (m_start && m_end);
}

// The unnamed revision is not read here; passing it makes a QML binding depend on it, so cells are
// asked again when it changes.
QVariantMap DatePickerModel::dayState(QDate date, int) const
{
    const CalendarDay day = CalendarDay::fromDate(date);
    const bool isEnd = (m_start && day == *m_start) || (m_end && day == *m_end);
    const bool between = m_start && m_end && day > *m_start && day < *m_end;
    return {
        {QStringLiteral("selectable"), isSelectable(day)},
        {QStringLiteral("selected"), isEnd},
        {QStringLiteral("inRange"), between},
        {QStringLiteral("inMonth"), day.year() == m_shown.year() && day.month() == m_shown.month()},
    };
}

bool DatePickerModel::isSelectable(CalendarDay day) const
{
    if (day < m_first || day > m_last) {
        return false;
    }
    return !m_predicate || m_predicate(day);
}

void DatePickerModel::pick(QDate date)
{
    pick(CalendarDay::fromDate(date));
}

void DatePickerModel::pick(CalendarDay day)
{
    if (!isSelectable(day) || m_finished) {
        return;
    }
    // In range mode, picking 10, 14 and 12 gives 10 with an open end, then 10 to 14, then 12 with
    // an open end. Picking the start again makes a span of one day.
    if (m_mode == Mode::singleDay) {
        m_start = day;
    } else if (!m_start || m_end || day < *m_start) {
        // A new span starts: nothing chosen yet, a span complete, or a day before its start.
        m_start = day;
        m_end.reset();
    } else {
        m_end = day;
    }
    ++m_revision;
    Q_EMIT selectionChanged();
}

void DatePickerModel::showPreviousMonth()
{
    if (canGoBack()) {
        showMonthOf(CalendarDay::of(m_shown.year(), m_shown.month() - 1, 1));
    }
}

void DatePickerModel::showNextMonth()
{
    if (canGoForward()) {
        showMonthOf(CalendarDay::of(m_shown.year(), m_shown.month() + 1, 1));
    }
}

void DatePickerModel::confirm()
{
    if (canConfirm()) {
        finish(true);
    }
}

void DatePickerModel::cancel()
{
    finish(false);
}

std::optional<DaySpan> DatePickerModel::pickedSpan() const
{
    if (!m_start || !m_end) {
        return std::nullopt;
    }
    return DaySpan(*m_start, *m_end);
}

void DatePickerModel::finish(bool confirmed)
{
    if (m_finished) {
        return;
    }
    // Set first, so a cancel() called by a listener of finished() does not report again.
    m_finished = true;
    Q_EMIT finished(confirmed);
}

void DatePickerModel::showMonthOf(CalendarDay day)
{
    const CalendarDay first = CalendarDay::of(day.year(), day.month(), 1);
    if (first == m_shown && m_revision > 0) {
        return;
    }
    m_shown = first;
    ++m_revision;
    Q_EMIT shownMonthChanged();
    // The revision is notified by this signal, and inMonth changes with the month, so the cells
    // need it although the choice is the same.
    Q_EMIT selectionChanged();
}

CalendarDay DatePickerModel::clamp(CalendarDay day) const
{
    // Both constructors raise m_last to at least m_first; std::clamp has undefined behaviour with
    // reversed bounds.
    return std::clamp(day, m_first, m_last);
}

}  // namespace sorvantik
