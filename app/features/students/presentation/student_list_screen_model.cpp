/*
 * Drives the screen that lists the students of one class with their checklist ticks, and starts
 * the actions offered there. open stores the class and watches its providers; their callbacks
 * update the members, and refresh rebuilds the rows from them and signals a changed state. Actions
 * look the student up by id in the current list and hand over to a dialog, the router or a
 * command. They do not edit the rows themselves: a change shows once a watched provider delivers
 * it. Coroutines that go on after a wait hold the screen through a QPointer, because it may be
 * gone by then.
 */
#include "app/features/students/presentation/student_list_screen_model.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/result/error_text.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/router/app_nav.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/theme/material_icon.h"
#include "app/core/school_year/semester_filter.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/core/utils/responsive.h"
#include "app/features/classes/providers.h"
#include "app/features/export/export_providers.h"
#include "app/features/students/presentation/dialogs/add_students_dialog.h"
#include "app/features/students/presentation/dialogs/class_settings_dialog.h"
#include "app/features/students/presentation/dialogs/student_dialogs.h"
#include "app/features/students/presentation/dialogs/student_edit_dialog.h"
#include "app/features/students/providers.h"
#include "app/shared/widgets/export/export_dialog.h"
#include "packages/observability/fire_in_session.h"

#include <QQuickWindow>

namespace sorvantik {

namespace {

// students() returns a reference, so the list for "no value yet" must outlive the call; a
// temporary would dangle.
const QList<StudentUIModel> kNoStudents;

// Where the save panel opens from: the button in window coordinates.
ShareAnchor anchorOf(const QQuickItem* item)
{
    // Without an item in a window there is nothing to map, so the anchor stays at its default.
    if (item == nullptr || item->window() == nullptr) {
        return ShareAnchor{};
    }
    const QRectF inWindow = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return ShareAnchor{shareAnchorRect(inWindow, item->window()->size())};
}

// Whether the screen is still there to show what came of the export.
bool stillShown(const QPointer<StudentListScreenModel>& screen)
{
    // The pointer is tested first, so isMounted is not called for a screen already destroyed.
    return screen && isMounted(screen.data());
}

// Builds under the progress overlay, then offers the file; none when the screen went meanwhile.
// A saved file is named in a success toast ("Tabelle gespeichert: 5a Mathe.xlsx").
QCoro::Task<std::optional<DeliveryResult>> buildAndDeliver(QPointer<StudentListScreenModel> screen,
                                                           std::shared_ptr<ExportService> service,
                                                           std::function<QCoro::Task<ExportBuild>()> build,
                                                           QString progress, ShareAnchor anchor, QString what)
{
    // The service is held by shared_ptr in this coroutine, so it survives the waits even if the
    // screen and its session do not.
    auto building = DialogHelper::runWithProgress(screen.data(), build, std::optional<QString>(progress));
    const ExportBuild built = co_await building;
    // Checked after each wait. An empty result tells the caller that nobody is left to read a
    // message, which is different from a failed delivery.
    if (!stillShown(screen)) {
        co_return std::nullopt;
    }
    auto delivering = service->deliver(built, anchor);
    const DeliveryResult result = co_await delivering;
    if (!stillShown(screen)) {
        co_return std::nullopt;
    }
    // Success alone is announced here; the other results go back to the caller, which words the
    // error for its kind of export.
    if (result == DeliveryResult::done) {
        SnackbarHelper::showSuccess(service->savedMessage(what, built));
    }
    co_return result;
}

}  // namespace

StudentListScreenModel::StudentListScreenModel(QObject* parent)
    : ViewModel(parent)
{
}

// Opens the class when the route carries ClassDetailsArgs. With no page, no arguments or arguments
// of another type nothing is watched, until open is called directly.
void StudentListScreenModel::componentComplete()
{
    ViewModel::componentComplete();
    if (RoutePage* page = RoutePage::of(this); page != nullptr && page->extra()) {
        if (const auto* args = std::get_if<ClassDetailsArgs>(&*page->extra())) {
            open(args->schoolClass);
        }
    }
}

// Takes effect once: a second call, even with another class, returns before it could add a second
// set of watches.
void StudentListScreenModel::open(const SchoolClassEntity& schoolClass)
{
    if (m_opened) {
        return;
    }
    m_opened = true;
    // Set before the watches, because the class callback compares each new title with this one.
    m_class = schoolClass;
    const QString id = schoolClass.id;
    // While the class has no value, the class the screen was opened with stays.
    watch(classProvider(id), [this](const AsyncValue<SchoolClassUIModel>& value) {
        if (const SchoolClassUIModel* current = value.valueOrNull()) {
            // Compared before m_class is overwritten. A change to the class that leaves its title
            // as it was is stored without a signal.
            const bool renamed = classTitle(current->entity) != classTitle(m_class);
            m_class = current->entity;
            if (renamed) {
                Q_EMIT titleChanged();
            }
        }
    });
    // Value, loading flag and error text are all stored before refresh, because state() decides
    // from the three together.
    watch(studentsForClassProvider(id), [this](const AsyncValue<QList<StudentUIModel>>& value) {
        if (const QList<StudentUIModel>* students = value.valueOrNull()) {
            m_students = *students;
        } else {
            m_students.reset();
        }
        m_loading = value.isLoading();
        const QString errorText = value.hasError() ? describeError(value.error()) : QString();
        const bool errorChanged = errorText != m_errorText;
        m_errorText = errorText;
        refresh();
        // refresh signals when the state itself changes. A new error text while the state stays
        // Failed would go unnoticed without this; when both change, stateChanged is sent twice.
        if (errorChanged) {
            Q_EMIT stateChanged();
        }
    });
    // While this source is loading or has failed without a value, it counts as having no
    // unreadable entries, so it does not hold back the list.
    watch(unreadableStudentsForClassProvider(id), [this](const AsyncValue<QStringList>& value) {
        const QStringList unreadable = value.valueOrNull() ? *value.valueOrNull() : QStringList();
        if (unreadable != m_unreadable) {
            m_unreadable = unreadable;
            refresh();
        }
    });
    watch(visibleChecklistsProvider(id), [this](const QList<ChecklistEntity>& checklists) {
        m_checklists = checklists;
        refresh();
    });
    watch(checklistStatesProvider(id), [this](const QHash<QString, bool>& ticks) {
        m_ticks = ticks;
        refresh();
    });
    Q_EMIT titleChanged();
    Q_EMIT stateChanged();
}

// Rebuilds every row from the four stored sources, so it may be called after a change to whichever
// of them. m_shownState holds the state last signalled here and keeps mere row changes from
// emitting stateChanged.
void StudentListScreenModel::refresh()
{
    m_rows.setRows(buildTileRows(students(), m_checklists, m_ticks, m_unreadable));
    if (const State now = state(); now != m_shownState) {
        m_shownState = now;
        Q_EMIT stateChanged();
    }
}

// A value wins over loading and error, so a list that is reloading stays visible as long as its
// value is there. One unreadable entry and no students give List, not Empty, so that the entry can
// be seen. With neither value nor error text the screen counts as loading.
StudentListScreenModel::State StudentListScreenModel::state() const
{
    if (m_students) {
        return m_students->isEmpty() && m_unreadable.isEmpty() ? State::Empty : State::List;
    }
    if (m_loading) {
        return State::Loading;
    }
    return m_errorText.isEmpty() ? State::Loading : State::Failed;
}

QString StudentListScreenModel::avatarInitial(const QString& firstName)
{
    if (firstName.isEmpty()) {
        return QStringLiteral("?");
    }
    // A character outside the basic plane, such as an emoji, takes two QChars; cutting after the
    // first would leave half a character. "Jana" gives "J".
    return firstName.left(firstName.at(0).isHighSurrogate() && firstName.size() > 1 ? 2 : 1);
}

// Students come first in their given order, each with one chip per checklist, and the unreadable
// ids follow. Those rows get a fixed name, "!" as their initial, no chips, and the closing flag
// set to true.
QList<StudentTileRow> StudentListScreenModel::buildTileRows(const QList<StudentUIModel>& students,
                                                            const QList<ChecklistEntity>& checklists,
                                                            const QHash<QString, bool>& ticks,
                                                            const QStringList& unreadable)
{
    QList<StudentTileRow> rows;
    rows.reserve(students.size() + unreadable.size());
    for (const StudentUIModel& student : students) {
        StudentTileRow row{student.student().id, student.displayName(), avatarInitial(student.student().firstName), {}};
        row.chips.reserve(checklists.size());
        for (const ChecklistEntity& checklist : checklists) {
            // istAbgehakt: no stored tick counts as not ticked.
            row.chips.append({checklist.id, checklist.name, ticks.value(checklist.id + u':' + row.id, false)});
        }
        rows.append(std::move(row));
    }
    for (const QString& id : unreadable) {
        rows.append(StudentTileRow{id, QStringLiteral("Nicht lesbarer Eintrag"), QStringLiteral("!"), {}, true});
    }
    return rows;
}

QString StudentListScreenModel::unreadableHint() const
{
    return QStringLiteral("Beschädigt gespeichert – erscheint wieder, sobald der Eintrag neu gespeichert wird.");
}

// The reference points into m_students and ends with the next value of the provider. Copy the list
// before keeping it across a wait.
const QList<StudentUIModel>& StudentListScreenModel::students() const
{
    return m_students ? *m_students : kNoStudents;
}

QString StudentListScreenModel::emptyMessage() const
{
    return QStringLiteral("Füge deiner Klasse Lernende hinzu, um Noten und Ereignisse zu erfassen.");
}

QString StudentListScreenModel::emptyGlyph() const
{
    return iconText(materialIcon<"group_off">());
}

QString StudentListScreenModel::addGlyph() const
{
    return iconText(materialIcon<"person_add">());
}

QString StudentListScreenModel::checklistsGlyph() const
{
    return iconText(materialIcon<"checklist">());
}

QString StudentListScreenModel::seatingGlyph() const
{
    return iconText(materialIcon<"chair">());
}

QString StudentListScreenModel::settingsGlyph() const
{
    return iconText(materialIcon<"settings">());
}

QString StudentListScreenModel::deleteGlyph() const
{
    return iconText(materialIcon<"delete">());
}

QString StudentListScreenModel::backGlyph() const
{
    return iconText(materialIcon<"arrow_back">());
}

QString StudentListScreenModel::checkGlyph() const
{
    return iconText(materialIcon<"check">());
}

QString StudentListScreenModel::chevronGlyph() const
{
    return iconText(materialIcon<"chevron_right">());
}

bool StudentListScreenModel::canLeave() const
{
    // The cast is there because RoutePage::of is given a non-const object; nothing is changed
    // through it here.
    const RoutePage* page = RoutePage::of(const_cast<StudentListScreenModel*>(this));
    return page != nullptr && page->router() != nullptr && page->router()->canPop();
}

// Searches the readable students and not m_unreadable, so actions on an id known only from there
// do nothing. The student is returned as a copy and stays valid when the list is replaced.
std::optional<StudentUIModel> StudentListScreenModel::studentWithId(const QString& studentId) const
{
    for (const StudentUIModel& student : students()) {
        if (student.student().id == studentId) {
            return student;
        }
    }
    return std::nullopt;
}

// As in the other dialog openers, a missing container makes the call do nothing.
void StudentListScreenModel::openAddStudents()
{
    if (Container* session = container()) {
        detach(AddStudentsDialog::show(this, *session, m_class), LogArea::ui, QStringLiteral("Lernende hinzufügen"));
    }
}

void StudentListScreenModel::openChecklists()
{
    if (Container* session = container()) {
        showManageChecklistsDialog(this, *session, m_class.id);
    }
}

void StudentListScreenModel::openSettings()
{
    if (Container* session = container()) {
        showClassSettingsDialog(this, *session, m_class);
    }
}

QString StudentListScreenModel::exportGlyph() const
{
    return iconText(materialIcon<"download">());
}

void StudentListScreenModel::exportClass(QQuickItem* anchor)
{
    detach(runExport(anchor), LogArea::exportArea, QStringLiteral("Exportieren"));
}

// Asks for the kind of export, builds it, delivers it and reports a failure. The anchor is a
// QPointer because the button can disappear independently of this coroutine.
QCoro::Task<void> StudentListScreenModel::runExport(QPointer<QQuickItem> anchor)
{
    const QPointer<StudentListScreenModel> self = this;
    Container* session = container();
    if (session == nullptr) {
        co_return;
    }
    // Everything of the session is taken now: the session may be gone after a wait.
    const ShareAnchor shareAnchor = anchorOf(anchor.data());
    const Terminology terminology = session->read(terminologyProvider);
    const DecimalSeparator separator = session->read(decimalSeparatorProvider);
    const ExportPeriod initial = exportPeriodForSemester(session->read(semesterFilterProvider));
    const std::shared_ptr<ExportService> service = session->read(exportServiceProvider);
    // A copy, so that a class value arriving while the dialog is open does not change what is
    // exported.
    const SchoolClassEntity schoolClass = m_class;

    auto asking = showExportDialog(this, classTitle(schoolClass), initial, terminology);
    const std::optional<ExportRequest> request = co_await asking;
    // No request means that there is nothing to export, and a screen that has gone ends the export
    // as well.
    if (!request || !stillShown(self)) {
        co_return;
    }
    if (const auto* excel = std::get_if<ExcelExport>(&*request)) {
        const int period = semester(excel->period);
        // Captures copies and not the screen, so the build does not depend on the screen still
        // being there.
        const std::function<QCoro::Task<ExportBuild>()> build = [service, schoolClass, period, separator] {
            return service->buildGradesSpreadsheet(schoolClass, period, separator);
        };
        auto exporting = buildAndDeliver(self, service, build, QStringLiteral("Tabelle wird erstellt…"), shareAnchor,
                                         QStringLiteral("Tabelle"));
        const std::optional<DeliveryResult> result = co_await exporting;
        // An empty result means that the screen went away, and a cancelled delivery is no error;
        // both stay silent. Each remaining result shows the message.
        if (result && result != DeliveryResult::done && result != DeliveryResult::cancelled) {
            SnackbarHelper::showError(QStringLiteral("Fehler beim Erstellen des Exports."));
        }
        co_return;
    }
    // Reached when the request is not an ExcelExport; std::get throws if it is not a
    // PdfChecklistExport either, so a further kind needs its own branch above.
    const QStringList columns = std::get<PdfChecklistExport>(*request).columns;
    const std::function<QCoro::Task<ExportBuild>()> build = [service, columns, schoolClass] {
        return service->buildChecklistPdf(columns, schoolClass);
    };
    auto exporting =
        buildAndDeliver(self, service, build, QStringLiteral("PDF wird erstellt…"), shareAnchor, QStringLiteral("PDF"));
    const std::optional<DeliveryResult> result = co_await exporting;
    // An empty optional never equals a value, so a screen that has gone shows no message.
    if (result == DeliveryResult::failed) {
        SnackbarHelper::showError(QStringLiteral("Fehler beim Erstellen der PDF."));
    }
}

QString StudentListScreenModel::quickGradeGlyph() const
{
    return iconText(materialIcon<"edit_note">());
}

QString StudentListScreenModel::gradeOneGlyph() const
{
    return iconText(materialIcon<"add_task">());
}

// Every size class except compact counts as wide.
bool StudentListScreenModel::wideLayout(qreal width)
{
    return windowSizeClassOf(width) != WindowSizeClass::compact;
}

// Grades the whole class. Without students, which includes a list still loading, the page is not
// opened.
void StudentListScreenModel::openQuickGrading()
{
    if (!students().isEmpty()) {
        quickGrade(students());
    }
}

void StudentListScreenModel::openSeatingPlan()
{
    if (RoutePage* page = RoutePage::of(this); page != nullptr && page->router() != nullptr) {
        detach(AppNav::seatingPlan(*page->router(), m_class), LogArea::ui, QStringLiteral("Sitzplan öffnen"));
    }
}

// The same page as for the class, given a list of one.
void StudentListScreenModel::quickGradeStudent(const QString& studentId)
{
    if (const std::optional<StudentUIModel> student = studentWithId(studentId)) {
        quickGrade({*student});
    }
}

void StudentListScreenModel::quickGrade(const QList<StudentUIModel>& students)
{
    if (RoutePage* page = RoutePage::of(this); page != nullptr && page->router() != nullptr) {
        detach(AppNav::quickGrading(*page->router(), m_class, students), LogArea::ui,
               QStringLiteral("Schnellbewerten öffnen"));
    }
}

void StudentListScreenModel::openStudentDetails(const QString& studentId)
{
    const std::optional<StudentUIModel> student = studentWithId(studentId);
    if (RoutePage* page = RoutePage::of(this); student && page != nullptr && page->router() != nullptr) {
        detach(AppNav::studentDetails(*page->router(), m_class, student->student()), LogArea::ui,
               QStringLiteral("Lernende öffnen"));
    }
}

// Invalidates the student list alone; the other sources keep what they have. The result comes back
// through the watch set up in open.
void StudentListScreenModel::retry()
{
    if (Container* session = container()) {
        session->invalidate(studentsForClassProvider(m_class.id));
    }
}

// Asks canPop again before popping, so a call on the router's first page has no effect.
void StudentListScreenModel::leave()
{
    if (RoutePage* page = RoutePage::of(this);
        page != nullptr && page->router() != nullptr && page->router()->canPop()) {
        page->router()->pop();
    }
}

void StudentListScreenModel::editStudent(const QString& studentId)
{
    Container* session = container();
    const std::optional<StudentUIModel> student = studentWithId(studentId);
    if (session != nullptr && student) {
        StudentEditDialog::show(this, *session, *student);
    }
}

// Sends the wanted state, not a mere flip: a missing tick counts as false, so the first tap asks
// for true. m_ticks is left alone here and follows from its provider, so two taps before that ask
// for the same state.
void StudentListScreenModel::toggleTick(const QString& studentId, const QString& checklistId)
{
    Container* session = container();
    if (session == nullptr) {
        return;
    }
    const bool ticked = m_ticks.value(checklistId + u':' + studentId, false);
    std::shared_ptr<ChecklistCommands> commands = session->read(checklistCommandsProvider);
    detach(bindOutcome(this, commands->toggle(checklistId, studentId, !ticked), defaultWriteFailureMessage),
           LogArea::ui, QStringLiteral("Haken setzen"));
}

// Does not use the result, because no row was moved; deleteBySwipe needs it to bring the row back.
void StudentListScreenModel::confirmDelete(const QString& studentId)
{
    Container* session = container();
    const std::optional<StudentUIModel> student = studentWithId(studentId);
    if (session != nullptr && student) {
        detach(confirmDeleteStudent(this, *session, *student), LogArea::ui, QStringLiteral("Lernende löschen"));
    }
}

void StudentListScreenModel::swipeDelete(const QString& studentId)
{
    detach(deleteBySwipe(studentId), LogArea::ui, QStringLiteral("Lernende löschen"));
}

// The id is taken by value, since a reference from the caller could be gone after the wait.
QCoro::Task<bool> StudentListScreenModel::deleteBySwipe(QString studentId)
{
    const QPointer<StudentListScreenModel> self = this;
    Container* session = container();
    const std::optional<StudentUIModel> student = studentWithId(studentId);
    bool deleted = false;
    // Without a session or a matching student nothing is asked and deleted stays false, so the
    // swiped row is still sent back.
    if (session != nullptr && student) {
        deleted = co_await confirmDeleteStudent(this, *session, *student);
    }
    // Only a deletion that took effect removes the row; the list's next value does that.
    if (!deleted && self) {
        Q_EMIT self->swipeReturned(studentId);
    }
    co_return deleted;
}

}  // namespace sorvantik
