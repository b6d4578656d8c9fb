/*
 * Turns a tap on a lesson into a menu and carries out the entry picked there. The entry list is
 * fixed when the menu object is built; choose() closes the dialog and act() then dispatches on the
 * entry's action. Pages open through the router, dialogs open over the screen, and timetable
 * writes run as detached coroutines whose outcome goes to reportScheduleWrite(). Removing a lesson
 * branches once more: a single lesson gets a confirmation, a series gets a second menu,
 * SeriesDeleteChoices. Screen and router are held as QPointers because a coroutine can outlive
 * both.
 */
#include "app/features/timetable/presentation/dialogs/schedule_action_menu.h"

#include "app/core/router/app_nav.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/theme/material_icon.h"
#include "app/core/timetable/providers.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/students/providers.h"
#include "app/features/timetable/presentation/dialogs/assign_class_dialog.h"
#include "app/features/timetable/presentation/dialogs/schedule_write_feedback.h"
#include "app/core/utils/dialogs/module_dialog.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/timetable/timetable_commands.h"

#include <QVariantMap>

namespace sorvantik {

namespace {

// Both menus build their rows here, so their maps carry the same five keys. Renaming a key has to
// be matched wherever the entries property is read.
QVariantMap entryItem(const QString& title, const QString& subtitle, const QString& glyph, bool destructive,
                      bool divider)
{
    return QVariantMap{{QStringLiteral("title"), title},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("glyph"), glyph},
                       {QStringLiteral("destructive"), destructive},
                       {QStringLiteral("divider"), divider}};
}

// A null router counts as having no pages, so a menu without one simply lacks the three page
// entries.
bool registered(Router* router, const char* screen)
{
    return router != nullptr && router->registeredPage(QString::fromLatin1(screen)).has_value();
}

// Everything comes in by value: the coroutine is suspended while the students load, and its frame
// must own what it reads afterwards.
QCoro::Task<void> openQuickGrading(QPointer<QObject> screen, QPointer<Router> router,
                                   std::shared_ptr<IStudentQueries> queries, SchoolClassEntity schoolClass,
                                   CalendarDay date)
{
    const QList<StudentEntity> pupils = co_await queries->getStudentsForClass(schoolClass.id);
    // Screen and router may both have gone during the load. Without this check the dereference of
    // the router below could hit a null QPointer.
    if (!screen || !isMounted(screen.data()) || !router) {
        co_return;
    }
    QList<StudentUIModel> students;
    students.reserve(pupils.size());
    for (const StudentEntity& pupil : pupils) {
        students.append(StudentUIModel(pupil));
    }
    co_await AppNav::quickGrading(*router, schoolClass, students, date);
}

// The date is only text for the question; the command gets the lesson alone. For a lesson with a
// single date, deleting the whole series deletes just that date.
QCoro::Task<void> deleteSingleDate(QPointer<QObject> screen, std::shared_ptr<TimetableCommands> commands,
                                   ScheduleEntity lesson, QString date)
{
    ConfirmDialogOptions options;
    options.isDestructive = true;
    const bool confirmed = co_await DialogHelper::showConfirmDialog(screen.data(), QStringLiteral("Stunde löschen?"),
                                                                    QStringLiteral("Die Einzelstunde am ") + date
                                                                        + QStringLiteral(" wird gelöscht."),
                                                                    QStringLiteral("Stunde löschen"), options);
    // Checked after the wait, because the screen can vanish while the question is open. Even a
    // confirmed delete is then dropped.
    if (!confirmed || !screen || !isMounted(screen.data())) {
        co_return;
    }
    co_await reportScheduleWrite(screen, commands->deleteWholeSeries(lesson));
}

}  // namespace

ScheduleActionMenu::ScheduleActionMenu(Inputs inputs, QObject* screen, Container& container, Router* router,
                                       QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_screen(screen)
    , m_container(container)
    , m_router(router)
{
    // Filled from m_inputs and the router parameter; inputs itself was moved from in the
    // initializer list and must not be read here.
    ScheduleMenuInputs menu;
    menu.period = m_inputs.period;
    // periodsFor must be set, as calling an empty std::function throws. rowsFor may be empty and
    // then counts as a day without stored lessons.
    menu.periodsOfDay = m_inputs.periodsFor(m_inputs.day);
    menu.rawSchedule = m_inputs.rawSchedule;
    menu.rowsOfDay = m_inputs.rowsFor ? m_inputs.rowsFor(m_inputs.day) : QList<ScheduleEntity>();
    menu.quickGradingPage = registered(router, "QuickGradingScreen");
    menu.seatingPlanPage = registered(router, "SeatingPlanScreen");
    menu.classDetailsPage = registered(router, "StudentListScreen");
    m_entries = scheduleMenuEntries(menu);
}

void ScheduleActionMenu::show(QObject* context, Container& container, Inputs inputs)
{
    // The router is the one of the page around the context; without a page it stays null.
    RoutePage* page = RoutePage::of(context);
    auto* menu = new ScheduleActionMenu(std::move(inputs), context, container, page ? page->router() : nullptr);
    openModuleDialog(context, menu->title(), QStringLiteral("Timetable"), "ScheduleActionMenu", menu);
}

// Keeps the order of m_entries, because choose() takes a row's position as its index into that
// list.
QVariantList ScheduleActionMenu::entryItems() const
{
    QVariantList items;
    for (const ScheduleMenuEntry& entry : m_entries) {
        items.append(entryItem(entry.title, entry.subtitle, entry.icon, entry.destructive, entry.dividerBefore));
    }
    return items;
}

void ScheduleActionMenu::choose(int index, DialogFrameModel* dialog)
{
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    // The menu goes first: what follows replaces it instead of stacking on it.
    const ScheduleMenuEntry entry = m_entries[index];
    if (dialog != nullptr) {
        dialog->close(QVariant());
    }
    // Catches what is thrown while the action is being set up, for example by a container read,
    // since the call comes from QML and has no C++ caller to handle it. An exception inside a
    // coroutine is stored in its task and does not arrive here.
    try {
        act(entry);
    } catch (...) {
        AppLogger::error(QStringLiteral("Menü der Stunde"), LogArea::ui, std::current_exception());
    }
}

void ScheduleActionMenu::act(const ScheduleMenuEntry& entry)
{
    QObject* screen = m_screen.data();
    // Dialogs need the screen as their context and the commands come from the container, so
    // without either no entry can act.
    if (screen == nullptr || m_container.isDisposed()) {
        return;
    }
    const Inputs& in = m_inputs;
    switch (entry.action) {
    case ScheduleMenuAction::quickGrading:
        // The router is not checked here, unlike for the next two entries: openQuickGrading() does
        // so once the students are loaded, which is when it needs it.
        detach(openQuickGrading(m_screen, m_router, m_container.read(studentQueriesProvider), in.schoolClass,
                                in.tappedDate),
               LogArea::ui, QStringLiteral("Schnellbewerten öffnen"));
        return;
    case ScheduleMenuAction::seatingPlan:
        // The entry was offered while the router existed, but the QPointer may have been cleared
        // since.
        if (m_router) {
            detach(AppNav::seatingPlan(*m_router, in.schoolClass, in.tappedDate), LogArea::ui,
                   QStringLiteral("Sitzplan öffnen"));
        }
        return;
    case ScheduleMenuAction::gradeMatrix:
        if (m_router) {
            detach(AppNav::classDetails(*m_router, in.schoolClass), LogArea::ui, QStringLiteral("Notenmatrix öffnen"));
        }
        return;
    case ScheduleMenuAction::addParallel: {
        // The new lesson starts from the tapped cell. Its date is tappedDate and not
        // occurrenceDate, which belongs to the stored lesson and serves the delete flow.
        AssignClassDialog::Inputs assign;
        assign.classes = in.classes;
        assign.weekday = in.day;
        assign.date = in.tappedDate;
        assign.period = in.period;
        assign.slots = in.slotsFor(in.day);
        AssignClassDialog::show(screen, m_container, std::move(assign));
        return;
    }
    case ScheduleMenuAction::moveSeries:
        // The entry is only built when a stored lesson exists; the check guards the dereference in
        // the call.
        if (in.rawSchedule) {
            MoveSeriesDialog::show(in.schoolClass, screen, in.periodsFor, m_container, *in.rawSchedule, in.slotsFor);
        }
        return;
    case ScheduleMenuAction::mergeWithNext:
        // The target is the earlier lesson of the pair, which need not be the tapped one.
        // scheduleMenuEntries() sets a target for merge, split and remove, and the dereferences in
        // these three cases rely on that.
        detach(reportScheduleWrite(m_screen, m_container.read(timetableCommandsProvider)->mergeWithNext(*entry.target)),
               LogArea::ui, QStringLiteral("Stunden zusammenfassen"));
        return;
    case ScheduleMenuAction::split:
        detach(
            reportScheduleWrite(m_screen, m_container.read(timetableCommandsProvider)->splitIntoSingles(*entry.target)),
            LogArea::ui, QStringLiteral("In Einzelstunden teilen"));
        return;
    case ScheduleMenuAction::remove:
        detach(showScheduleDeleteFlow(m_screen, m_container, *entry.target, in.occurrenceDate), LogArea::ui,
               QStringLiteral("Stunde entfernen"));
        return;
    }
}

// This coroutine uses the container only before it first suspends. SeriesDeleteChoices keeps the
// reference, though, so the container object must outlive that dialog.
QCoro::Task<void> showScheduleDeleteFlow(QPointer<QObject> screen, Container& container, ScheduleEntity lesson,
                                         CalendarDay occurrenceDate)
{
    if (!screen || container.isDisposed()) {
        co_return;
    }
    if (lesson.isSingleLesson()) {
        co_await deleteSingleDate(screen, container.read(timetableCommandsProvider), lesson,
                                  DateHelper::formatDayMonthYear(occurrenceDate));
        co_return;
    }
    auto* choices = new SeriesDeleteChoices(lesson, occurrenceDate, screen.data(), container);
    openModuleDialog(screen.data(), QStringLiteral("Serie löschen"), QStringLiteral("Timetable"), "SeriesDelete",
                     choices);
}

SeriesDeleteChoices::SeriesDeleteChoices(ScheduleEntity lesson, CalendarDay occurrenceDate, QObject* screen,
                                         Container& container, QObject* parent)
    : QObject(parent)
    , m_lesson(std::move(lesson))
    , m_date(occurrenceDate)
    , m_screen(screen)
    , m_container(container)
{
}

// The order of the rows must match the Choice enum, because choose() casts the row index to it: 0
// is single, 1 is thisAndFuture, 2 is wholeSeries. Only the last row is marked destructive and set
// apart by a divider.
QVariantList SeriesDeleteChoices::entryItems() const
{
    const QString date = DateHelper::formatDayMonthYear(m_date);
    return {entryItem(QStringLiteral("Nur diesen Termin (") + date + u')',
                      QStringLiteral("Serie läuft davor und danach weiter"), iconText(materialIcon<"event_busy">()),
                      false, false),
            entryItem(QStringLiteral("Diesen und alle künftigen Termine"),
                      QStringLiteral("Vergangene Termine bleiben sichtbar"), iconText(materialIcon<"next_week">()),
                      false, false),
            entryItem(QStringLiteral("Ganze Serie löschen"), QStringLiteral("Auch vergangene Termine"),
                      iconText(materialIcon<"delete_forever">()), true, true)};
}

void SeriesDeleteChoices::choose(int index, DialogFrameModel* dialog)
{
    // The upper bound is the value of wholeSeries and keeps the cast below within the enum; a
    // further choice has to raise it.
    if (index < 0 || index > 2) {
        return;
    }
    if (dialog != nullptr) {
        dialog->close(QVariant());
    }
    // Only the container is checked. If the screen has gone, the delete still runs and
    // reportScheduleWrite() merely gives no feedback.
    if (m_container.isDisposed()) {
        return;
    }
    const std::shared_ptr<TimetableCommands> commands = m_container.read(timetableCommandsProvider);
    switch (static_cast<Choice>(index)) {
    // This choice and the next one need m_date to know where in the series to cut; the whole
    // series needs only the lesson.
    case Choice::single:
        detach(reportScheduleWrite(m_screen, commands->deleteSingleOccurrence(m_lesson, m_date)), LogArea::ui,
               QStringLiteral("Termin löschen"));
        return;
    case Choice::thisAndFuture:
        detach(reportScheduleWrite(m_screen, commands->deleteThisAndFuture(m_lesson, m_date)), LogArea::ui,
               QStringLiteral("Künftige Termine löschen"));
        return;
    case Choice::wholeSeries:
        detach(reportScheduleWrite(m_screen, commands->deleteWholeSeries(m_lesson)), LogArea::ui,
               QStringLiteral("Serie löschen"));
        return;
    }
}

}  // namespace sorvantik
