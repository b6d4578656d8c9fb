#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/timetable/presentation/dialogs/move_series_dialog.h"
#include "app/features/timetable/presentation/dialogs/schedule_menu_entries.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/app_constants.h"
#include "packages/core/time/calendar_day.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

#include <functional>
#include <optional>

namespace sorvantik {

class Container;
class Router;

using RowsFor = std::function<QList<ScheduleEntity>(int)>;

// The menu of a tapped lesson: quick grading, seating plan and grade matrix of its class, a
// second class in the same period, and for a lesson of the teacher's own the series operations.
// It keeps no state: every entry closes the menu first and then acts in the screen's context.
class ScheduleActionMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ScheduleActionMenu::show öffnet das Menü.")
    // Maps: title, subtitle, glyph, destructive, divider.
    Q_PROPERTY(QVariantList entries READ entryItems CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)

public:
    struct Inputs
    {
        SchoolClassEntity schoolClass;
        QList<SchoolClassEntity> classes;
        int day = 1;
        // The stored lesson's own weekday in the shown week; the delete choices use it.
        CalendarDay occurrenceDate = AppConstants::minDbDate();
        PeriodsFor periodsFor;
        std::optional<ScheduleEntity> rawSchedule;
        RowsFor rowsFor;
        // Quick grading, the seating plan and a new lesson use it.
        CalendarDay tappedDate = AppConstants::minDbDate();
        SlotsFor slotsFor;
        int period = 1;
    };

    ScheduleActionMenu(Inputs inputs, QObject* screen, Container& container, Router* router, QObject* parent = nullptr);

    // Opens the menu over the screen's context (its router is the context's page's); returns at once.
    static void show(QObject* context, Container& container, Inputs inputs);

    const QList<ScheduleMenuEntry>& entries() const { return m_entries; }
    QVariantList entryItems() const;
    QString title() const { return scheduleMenuTitle(classTitle(m_inputs.schoolClass), m_inputs.period); }
    QString closeLabel() const { return QStringLiteral("Schließen"); }

    // Closes the menu, then acts.
    Q_INVOKABLE void choose(int index, sorvantik::DialogFrameModel* dialog);

private:
    void act(const ScheduleMenuEntry& entry);

    Inputs m_inputs;
    QPointer<QObject> m_screen;
    Container& m_container;
    QPointer<Router> m_router;
    QList<ScheduleMenuEntry> m_entries;
};

// The delete flow of a stored lesson: one confirmation for a single date, three choices for a
// series. Feedback only while the screen is shown.
QCoro::Task<void> showScheduleDeleteFlow(QPointer<QObject> screen, Container& container, ScheduleEntity lesson,
                                         CalendarDay occurrenceDate);

// "Serie löschen": this date, this and all later dates, or the whole series.
class SeriesDeleteChoices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Die Löschwahl entsteht im Menü der Stunde.")
    Q_PROPERTY(QVariantList entries READ entryItems CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)

public:
    enum class Choice { single, thisAndFuture, wholeSeries };

    SeriesDeleteChoices(ScheduleEntity lesson, CalendarDay occurrenceDate, QObject* screen, Container& container,
                        QObject* parent = nullptr);

    QVariantList entryItems() const;
    QString closeLabel() const { return ActionLabels::cancel(); }
    // Closes the dialog, then runs the choice's command.
    Q_INVOKABLE void choose(int index, sorvantik::DialogFrameModel* dialog);

private:
    ScheduleEntity m_lesson;
    CalendarDay m_date;
    QPointer<QObject> m_screen;
    Container& m_container;
};

}  // namespace sorvantik
