#pragma once

#include "app/core/timetable/providers.h"
#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/timetable/presentation/dialogs/lesson_span_field_model.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/app_constants.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/timetable/lesson_recurrence.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class Container;
class TimetableCommands;

// The repetition chosen so far: one date, or the interval until the chosen end (a custom end
// without its date counts as the end of the semester).
ScheduleRecurrence recurrenceSoFar(int interval, RecurrenceEnd end, std::optional<CalendarDay> customDate);

// "n. Stunde zuweisen": a lesson of a class in a free period, or a second class in an occupied
// one, with its length and repetition.
class AssignClassDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AssignClassDialog::show öffnet den Dialog.")
    Q_PROPERTY(QString classLabel READ classLabel CONSTANT)
    Q_PROPERTY(QStringList classEntries READ classEntries CONSTANT)
    Q_PROPERTY(int classIndex READ classIndex NOTIFY classChanged)
    Q_PROPERTY(sorvantik::LessonSpanFieldModel* spanField READ spanField CONSTANT)
    Q_PROPERTY(QString intervalCaption READ intervalCaption CONSTANT)
    Q_PROPERTY(QVariantList intervalItems READ intervalItems CONSTANT)
    Q_PROPERTY(int interval READ interval NOTIFY intervalChanged)
    Q_PROPERTY(bool showEnd READ showEnd NOTIFY intervalChanged)
    Q_PROPERTY(QString endLabel READ endLabel CONSTANT)
    Q_PROPERTY(QStringList endEntries READ endEntries NOTIFY endChanged)
    Q_PROPERTY(int endIndex READ endIndex NOTIFY endChanged)
    Q_PROPERTY(QString endKey READ endKey NOTIFY endChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY durationChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)

public:
    struct Inputs
    {
        QList<SchoolClassEntity> classes;
        int weekday = 1;
        CalendarDay date = AppConstants::minDbDate();
        int period = 1;
        DaySlots slots = DaySlots::of({});
    };

    AssignClassDialog(Inputs inputs, Container& container, QObject* opener, QObject* parent = nullptr);

    // Without classes only the toast; else opens the dialog over the context and returns at once.
    static void show(QObject* context, Container& container, Inputs inputs);

    QString title() const { return QString::number(m_inputs.period) + QStringLiteral(". Stunde zuweisen"); }
    QString classLabel() const { return QStringLiteral("Klasse"); }
    QStringList classEntries() const;
    int classIndex() const { return m_classIndex; }
    LessonSpanFieldModel* spanField() const { return m_span; }
    QString intervalCaption() const { return QStringLiteral("Wiederholung"); }
    QVariantList intervalItems() const;
    int interval() const { return m_interval; }
    bool showEnd() const { return m_interval != 0; }
    QString endLabel() const { return QStringLiteral("Wiederholen bis"); }
    QStringList endEntries() const;
    int endIndex() const { return static_cast<int>(m_end); }
    QString endKey() const;
    bool canSave() const { return m_duration.has_value(); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }

    const SchoolClassEntity& chosenClass() const { return m_inputs.classes[m_classIndex]; }
    std::optional<int> duration() const { return m_duration; }
    RecurrenceEnd end() const { return m_end; }
    std::optional<CalendarDay> customDate() const { return m_customDate; }
    ScheduleRecurrence recurrence() const { return recurrenceSoFar(m_interval, m_end, m_customDate); }
    LessonSpanOptionsKey spanQuery() const;

    Q_INVOKABLE void chooseClass(int index);
    Q_INVOKABLE void chooseInterval(const QVariant& value);
    // 0 and 1 set the end; 2 asks for the date first and keeps the end when that is cancelled.
    Q_INVOKABLE void chooseEnd(int index);
    void setDuration(std::optional<int> duration);
    // The date picker's answer for the custom end; none (cancelled) changes nothing.
    void takeCustomDate(std::optional<CalendarDay> picked);
    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void classChanged();
    void intervalChanged();
    void endChanged();
    void durationChanged();

private:
    QCoro::Task<void> pickCustomDate();
    void queryChanged();

    Inputs m_inputs;
    std::shared_ptr<TimetableCommands> m_commands;
    SchoolYearConfigSet m_years;
    QString m_semesterEndLabel;
    QPointer<QObject> m_opener;
    int m_classIndex = 0;
    std::optional<int> m_duration = 1;
    int m_interval = 1;
    RecurrenceEnd m_end = RecurrenceEnd::semesterEnd;
    std::optional<CalendarDay> m_customDate;
    LessonSpanFieldModel* m_span;
};

}  // namespace sorvantik
