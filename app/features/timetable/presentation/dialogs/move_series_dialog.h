/*
 * Holds what the dialog for moving a series has chosen so far and offers it to QML as properties.
 * The original schedule is kept beside the chosen weekday, period and length, because both the
 * comparison with the old place and the final write need it. QML changes the place through the
 * invokable methods, while the length arrives from the child span field. The functions for periods
 * and slots are called again for each weekday in question, so what they capture has to live as
 * long as the dialog.
 */
#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/core/timetable/providers.h"
#include "app/features/timetable/presentation/dialogs/lesson_span_field_model.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/timetable/timegrid/day_periods.h"
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/timetable/schedule_entity.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class Container;
class TimetableCommands;

using PeriodsFor = std::function<DayPeriods(int)>;
using SlotsFor = std::function<DaySlots(int)>;

// The periods a lesson may start in on a weekday: the weekday's selectable ones, and on the
// lesson's own weekday its own period too; ascending, once each.
QList<int> movePeriodOptions(int weekday, const DayPeriods& periods, const ScheduleEntity& schedule);
// The period, or the greatest option when the options lack it (unchanged without options).
int clampedPeriod(int period, const QList<int>& options);

// "Serie verschieben": another weekday, period or length for the whole series.
class MoveSeriesDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("MoveSeriesDialog::show öffnet den Dialog.")
    Q_PROPERTY(QString weekdayLabel READ weekdayLabel CONSTANT)
    Q_PROPERTY(QStringList weekdayOptions READ weekdayOptions CONSTANT)
    Q_PROPERTY(int weekdayIndex READ weekdayIndex NOTIFY placeChanged)
    Q_PROPERTY(QString periodLabel READ periodLabel CONSTANT)
    // Rebuilt with each weekday ("period-" + weekday).
    Q_PROPERTY(QString periodKey READ periodKey NOTIFY weekdayChanged)
    Q_PROPERTY(QStringList periodEntries READ periodEntries NOTIFY weekdayChanged)
    Q_PROPERTY(int periodIndex READ periodIndex NOTIFY placeChanged)
    Q_PROPERTY(sorvantik::LessonSpanFieldModel* spanField READ spanField CONSTANT)
    Q_PROPERTY(bool canSave READ canSave NOTIFY durationChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)

public:
    MoveSeriesDialog(SchoolClassEntity schoolClass, PeriodsFor periodsFor, ScheduleEntity schedule, SlotsFor slotsFor,
                     Container& container, QObject* opener, QObject* parent = nullptr);

    // Opens the dialog over the context; returns at once.
    static void show(const SchoolClassEntity& schoolClass, QObject* context, PeriodsFor periodsFor,
                     Container& container, const ScheduleEntity& schedule, SlotsFor slotsFor);

    QString title() const;
    QString weekdayLabel() const { return QStringLiteral("Wochentag"); }
    QStringList weekdayOptions() const;
    // Weekday 3, shown as "Mi", is index 2; chooseWeekday() adds the 1 again.
    int weekdayIndex() const { return m_weekday - 1; }
    QString periodLabel() const { return QStringLiteral("Stunde"); }
    QString periodKey() const { return QStringLiteral("period-") + QString::number(m_weekday); }
    QStringList periodEntries() const;
    int periodIndex() const;
    LessonSpanFieldModel* spanField() const { return m_span; }
    // Also true while the lengths at a place are still being read, because the present length
    // stands until a correction arrives.
    bool canSave() const { return m_duration.has_value(); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }

    int weekday() const { return m_weekday; }
    int period() const { return m_period; }
    std::optional<int> duration() const { return m_duration; }
    QList<int> periodOptions() const;
    // Compares with the stored lesson, so it becomes true again when the user returns to the old
    // place. A stored weekday outside 1 to 5 never matches.
    bool atOwnPlace() const { return m_weekday == m_schedule.dayOfWeek && m_period == m_schedule.period; }
    LessonSpanOptionsKey spanQuery() const;

    Q_INVOKABLE void chooseWeekday(int index);
    Q_INVOKABLE void choosePeriod(int index);
    // Called by the span field's callback, not by QML; an empty value means that no length fits
    // and turns canSave() off.
    void setDuration(std::optional<int> duration);
    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    // Takes a QPointer because the frame can be destroyed while the write is awaited.
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    // The period entries follow the weekday alone.
    void weekdayChanged();
    // Also sent for a new weekday, after weekdayChanged, since both indexes depend on it.
    void placeChanged();
    void durationChanged();

private:
    // Fits m_period to the options of m_weekday, which must already be the new one.
    void clamp();
    // Has to follow every change of m_weekday or m_period, or the span field keeps offering the
    // lengths of the previous place.
    void placeMoved();

    SchoolClassEntity m_class;
    PeriodsFor m_periodsFor;
    // Declared before the weekday, period and duration, which are initialized from it after the
    // constructor argument has been moved away. Changing the order of these members would make
    // them read an unset schedule.
    ScheduleEntity m_schedule;
    SlotsFor m_slotsFor;
    std::shared_ptr<TimetableCommands> m_commands;
    // Not owned; it turns null when the opener is destroyed.
    QPointer<QObject> m_opener;
    // From 1 to 5: a stored 6 is brought down to 5 at construction.
    int m_weekday;
    int m_period;
    // Starts as the stored length and is empty while nothing fits at the chosen place.
    std::optional<int> m_duration;
    // A Qt child of the dialog and deleted with it. Its callback captures the dialog, so it must
    // not outlive it.
    LessonSpanFieldModel* m_span;
};

}  // namespace sorvantik
