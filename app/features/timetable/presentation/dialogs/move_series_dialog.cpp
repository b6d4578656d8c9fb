/*
 * Moves a lesson series to another weekday, period or length. A change of weekday or period goes
 * through placeMoved(), which gives the span field its new place; the field reports a chosen or
 * corrected length back through setDuration(). The period is fitted to the new weekday before any
 * signal goes out, so QML does not see a period left over from the previous day. submit() finally
 * hands the original schedule and the three chosen values to the commands.
 */
#include "app/features/timetable/presentation/dialogs/move_series_dialog.h"

#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/timetable/presentation/dialogs/schedule_write_feedback.h"
#include "app/core/utils/dialogs/module_dialog.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/injection/container.h"
#include "packages/timetable/timetable_commands.h"

#include <algorithm>

namespace sorvantik {

QList<int> movePeriodOptions(int weekday, const DayPeriods& periods, const ScheduleEntity& schedule)
{
    QList<int> options;
    for (int period = 1; period <= periods.selectable(); ++period) {
        // selectable() only bounds the loop; periods below it can still be ruled out one by one,
        // so the list may have gaps.
        if (periods.isSelectable(period)) {
            options.append(period);
        }
    }
    // The lesson keeps its present period on its own weekday even if that is no longer selectable:
    // 1, 2 and 4 with an own period 3 become 1, 2, 3, 4. The sort is needed because append puts it
    // last.
    if (weekday == schedule.dayOfWeek && !options.contains(schedule.period)) {
        options.append(schedule.period);
        std::sort(options.begin(), options.end());
    }
    return options;
}

int clampedPeriod(int period, const QList<int>& options)
{
    // Without options there is no greatest one to read, so the period stays as it is.
    if (options.isEmpty() || options.contains(period)) {
        return period;
    }
    // Takes the last option, not the nearest: period 3 with the options 1, 2, 4 and 5 becomes 5.
    return *std::max_element(options.begin(), options.end());
}

MoveSeriesDialog::MoveSeriesDialog(SchoolClassEntity schoolClass, PeriodsFor periodsFor, ScheduleEntity schedule,
                                   SlotsFor slotsFor, Container& container, QObject* opener, QObject* parent)
    : QObject(parent)
    , m_class(std::move(schoolClass))
    , m_periodsFor(std::move(periodsFor))
    , m_schedule(std::move(schedule))
    , m_slotsFor(std::move(slotsFor))
    , m_commands(container.read(timetableCommandsProvider))
    , m_opener(opener)
    , m_weekday(std::clamp(m_schedule.dayOfWeek, 1, 5))
    , m_period(m_schedule.period)
    , m_duration(m_schedule.duration)
    , m_span(new LessonSpanFieldModel(
          container, m_class.name, [this](std::optional<int> duration) { setDuration(duration); }, this))
{
    // Gives the span field its first length and place; until then it watches nothing.
    placeMoved();
}

void MoveSeriesDialog::show(const SchoolClassEntity& schoolClass, QObject* context, PeriodsFor periodsFor,
                            Container& container, const ScheduleEntity& schedule, SlotsFor slotsFor)
{
    auto* dialog =
        new MoveSeriesDialog(schoolClass, std::move(periodsFor), schedule, std::move(slotsFor), container, context);
    openModuleDialog(context, dialog->title(), QStringLiteral("Timetable"), "MoveSeries", dialog);
}

QString MoveSeriesDialog::title() const
{
    return QStringLiteral("Serie verschieben (") + classTitle(m_class) + u')';
}

QStringList MoveSeriesDialog::weekdayOptions() const
{
    return {QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"), QStringLiteral("Do"),
            QStringLiteral("Fr")};
}

QList<int> MoveSeriesDialog::periodOptions() const
{
    return movePeriodOptions(m_weekday, m_periodsFor(m_weekday), m_schedule);
}

QStringList MoveSeriesDialog::periodEntries() const
{
    QStringList entries;
    for (int period : periodOptions()) {
        entries.append(QString::number(period) + QStringLiteral(". Stunde"));
    }
    return entries;
}

int MoveSeriesDialog::periodIndex() const
{
    // A period missing from the options gives -1, which selects no entry.
    return static_cast<int>(periodOptions().indexOf(m_period));
}

LessonSpanOptionsKey MoveSeriesDialog::spanQuery() const
{
    LessonSpanOptionsKey key;
    // Class, id and interval come from the stored lesson; day, period and slots come from the
    // current choice. The key is therefore built anew after each change of place.
    key.classId = m_schedule.classId;
    key.day = m_weekday;
    key.excludingId = m_schedule.id;
    key.intervalWeeks = m_schedule.intervalWeeks;
    key.period = m_period;
    key.slots = m_slotsFor(m_weekday);
    key.singleLesson = m_schedule.isManualOverride;
    // What the move will store: a single lesson moves into its own week's new weekday.
    key.validity = m_schedule.validityMovedTo(m_weekday);
    return key;
}

void MoveSeriesDialog::chooseWeekday(int index)
{
    if (index < 0 || index >= 5) {
        return;
    }
    // The entries start with Monday at index 0, while weekdays count from 1.
    m_weekday = index + 1;
    // Uses the options of the new weekday, so it has to follow the assignment. Period 8 on a day
    // that ends with 6 becomes 6 before QML reads the new entries.
    clamp();
    // Sent before placeChanged, so the entries are renewed before the index into them is read
    // again.
    Q_EMIT weekdayChanged();
    placeMoved();
}

void MoveSeriesDialog::choosePeriod(int index)
{
    const QList<int> options = periodOptions();
    if (index < 0 || index >= options.size()) {
        return;
    }
    m_period = options[index];
    clamp();
    placeMoved();
}

void MoveSeriesDialog::clamp()
{
    m_period = clampedPeriod(m_period, periodOptions());
}

void MoveSeriesDialog::placeMoved()
{
    // A lesson of 5 periods may stay that long where it already is, but elsewhere it has to fit
    // like any other. Moving back to the old place offers the own length again.
    m_span->setOwnLength(atOwnPlace() ? std::optional<int>(m_schedule.duration) : std::nullopt);
    m_span->setLength(m_duration);
    // Comes last: it drops the old place's options, so a correction that the two calls above
    // queued against them is decided again with what is known after the frame.
    m_span->setQuery(spanQuery());
    Q_EMIT placeChanged();
}

void MoveSeriesDialog::setDuration(std::optional<int> duration)
{
    // Stops a repeated report of the same length from causing another signal.
    if (duration == m_duration) {
        return;
    }
    m_duration = duration;
    // The field shows only the length it is given. Without this call the chips would stay on the
    // old length, and a correction would be found necessary again at the next render.
    m_span->setLength(duration);
    Q_EMIT durationChanged();
}

void MoveSeriesDialog::save(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Serie verschieben"));
}

QCoro::Task<void> MoveSeriesDialog::submit(QPointer<DialogFrameModel> dialog)
{
    // Without a length that fits there is nothing to store.
    if (!m_duration) {
        co_return;
    }
    // After the await only these locals and the dialog parameter are used, since this object may
    // no longer exist by then.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<TimetableCommands> commands = m_commands;
    const WriteOutcome<> outcome = co_await commands->moveSeries(m_schedule, m_weekday, m_period, *m_duration);
    settleScheduleDialogWrite(dialog, opener.data(), outcome, QStringLiteral("Verschieben fehlgeschlagen."));
}

}  // namespace sorvantik
