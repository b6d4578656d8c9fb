/*
 * Turns the data of one class into what the seating plan page displays, and the page's actions
 * into calls on the class's controller. Opening the model starts the watches, which fill its
 * members and emit the signals of the properties computed from them. Pupils and room elements are
 * passed on to the controller, whose new state returns through the plan watch. Actions that wait
 * run as coroutines; those that need the model after a wait first check that it still exists and
 * is mounted.
 */
#include "app/features/students/presentation/seating/seating_plan_screen_model.h"

#include "app/core/result/error_text.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/action_labels.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dates/date_pickers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/providers.h"
#include "app/features/students/presentation/dialogs/add_students_dialog.h"
#include "app/features/students/providers.h"
#include "app/features/students/seating_plan/seating_plan_providers.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

// The content and the action row of the view options dialog are separate QML files;
// openViewOptions puts both into one description.
const QUrl kOptionsContent(QStringLiteral("qrc:/qt/qml/Sorvantik/Seating/SeatingViewOptionsContent.qml"));
const QUrl kOptionsActions(QStringLiteral("qrc:/qt/qml/Sorvantik/Seating/SeatingViewOptionsActions.qml"));

}  // namespace

// The role names stand in the same order as the values setEntries puts into a row; changing one
// order without the other would mix up the fields.
FocusMenuRows::FocusMenuRows(QObject* parent)
    : KeyedListModel({"checklistId", "label", "ticked"}, parent)
{
}

void FocusMenuRows::setEntries(const QList<Entry>& entries)
{
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const Entry& entry : entries) {
        // The checklist id appears twice: first as the key that identifies the row, then as the
        // value of the checklistId role.
        rows.append(Row{entry.checklistId, {entry.checklistId, entry.label, entry.checked}});
    }
    setKeyedRows(std::move(rows));
}

// The order of the checks is the priority of the pages. With pupils loaded but empty, assessments
// loaded and the date still loading, the result is Loading; once the date is there it becomes
// Empty.
SeatingPlanScreenModel::State SeatingPlanScreenModel::pageState(const PageInputs& inputs)
{
    // A loaded list wins over a failure: with studentsLoaded and studentsFailed both true the
    // decision goes on to the assessments.
    if (!inputs.studentsLoaded) {
        return inputs.studentsFailed ? State::Failed : State::Loading;
    }
    // A failed read never gives the assessments a value: waiting for one would never end.
    if (!inputs.assessmentsLoaded) {
        return inputs.assessmentsFailed ? State::AssessmentsFailed : State::Loading;
    }
    if (inputs.loadingDate) {
        return State::Loading;
    }
    return inputs.studentsEmpty ? State::Empty : State::Plan;
}

bool SeatingPlanScreenModel::showsCompactGrid(bool phone, bool editMode, bool freeCanvas)
{
    return phone && !editMode && !freeCanvas;
}

// Builds the tooltip from the selected checklist's name. With a selected checklist called "Heft"
// it gives "Fokus: Heft – Tippen auf Tische hakt ab"; if the selected id is not in the list, the
// word "Checkliste" stands in for the name.
QString SeatingPlanScreenModel::focusTooltipFor(const SeatingPlanState& state, const QList<ChecklistEntity>& checklists)
{
    if (state.focusMode != SeatingFocusMode::customCheckbox) {
        return QStringLiteral("Fokus / Checklisten");
    }
    QString name = QStringLiteral("Checkliste");
    for (const ChecklistEntity& checklist : checklists) {
        if (state.selectedCustomColumn == checklist.id) {
            name = checklist.name;
            break;
        }
    }
    return QStringLiteral("Fokus: ") + name + QStringLiteral(" – Tippen auf Tische hakt ab");
}

SeatingPlanScreenModel::SeatingPlanScreenModel(QObject* parent)
    : ViewModel(parent)
{
}

void SeatingPlanScreenModel::componentComplete()
{
    // The base class completes first, before open registers its watches on this object.
    ViewModel::componentComplete();
    if (RoutePage* page = RoutePage::of(this); page != nullptr && page->extra()) {
        // The route's extra can hold other argument types. If it is not a SeatingPlanArgs, get_if
        // gives null and nothing is opened, so the page stays in Loading.
        if (const auto* args = std::get_if<SeatingPlanArgs>(&*page->extra())) {
            open(args->schoolClass, args->initialDate);
        }
    }
}

void SeatingPlanScreenModel::open(const SchoolClassEntity& schoolClass, std::optional<CalendarDay> initialDate)
{
    // Only the first call takes effect. A second one would register all the watches again and mix
    // two classes in one model.
    if (m_opened) {
        return;
    }
    m_opened = true;
    // The class has to be set before controller() is used below, since that looks up the
    // controller by this id and gives null while the id is empty.
    m_class = schoolClass;
    const QString id = schoolClass.id;
    watch(classProvider(id), [this](const AsyncValue<SchoolClassUIModel>& value) {
        // The class is replaced only when its displayed title differs, so an update that leaves
        // the title alone emits nothing.
        if (const SchoolClassUIModel* current = value.valueOrNull();
            current && classTitle(current->entity) != classTitle(m_class)) {
            m_class = current->entity;
            Q_EMIT titleChanged();
        }
    });
    watch(seatingPlanControllerProvider(id), [this](const SeatingPlanState& state) {
        // One plan state feeds several properties. The layout signal belongs here because
        // compactGrid and showsViewToggle depend on the edit mode, and the focus is refreshed
        // because its ticks and tooltip come from the plan.
        m_plan = state;
        m_inputs.loadingDate = state.isLoadingDate;
        Q_EMIT planChanged();
        Q_EMIT layoutChanged();
        refreshFocus();
        refreshState();
    });
    // Every new pupil list and element list goes to the controller, which keeps dragged and
    // unsaved places.
    watch(studentsForClassProvider(id), [this](const AsyncValue<QList<StudentUIModel>>& value) {
        const QList<StudentUIModel>* students = value.valueOrNull();
        // "Loaded" means that a value is present, even an empty list; studentsEmpty then tells an
        // empty class from one whose pupils are still missing.
        m_inputs.studentsLoaded = students != nullptr;
        m_inputs.studentsEmpty = students != nullptr && students->isEmpty();
        m_inputs.studentsFailed = value.hasError();
        // The error text is taken only when there is no list to show, because pageState ignores
        // the failure as soon as a list exists.
        if (students == nullptr && value.hasError()) {
            m_errorText = describeError(value.error());
        }
        if (students != nullptr) {
            if (const auto plan = controller()) {
                plan->initPositions(*students);
            }
        }
        refreshState();
    });
    watch(roomElementsProvider(id), [this](const AsyncValue<QList<RoomElementEntity>>& value) {
        if (const QList<RoomElementEntity>* elements = value.valueOrNull()) {
            if (const auto plan = controller()) {
                plan->initElements(*elements);
            }
        }
    });
    watch(assessmentsForClassProvider(id), [this](const AsyncValue<QList<AssessmentUIModel>>& value) {
        m_inputs.assessmentsLoaded = value.valueOrNull() != nullptr;
        m_inputs.assessmentsFailed = value.hasError();
        if (!m_inputs.assessmentsLoaded && value.hasError()) {
            m_errorText = describeError(value.error());
        }
        refreshState();
    });
    watch(visibleChecklistsProvider(id), [this](const QList<ChecklistEntity>& checklists) {
        m_checklists = checklists;
        refreshFocus();
    });
    if (const auto plan = controller()) {
        // The date is started after the plan watch is registered, so the states it produces reach
        // m_plan and loadingDate. Without an initial date the empty optional is passed on, and the
        // controller settles the day.
        detach(plan->initDate(initialDate), LogArea::seating, QStringLiteral("Sitzplan-Datum"));
    }
    Q_EMIT titleChanged();
    refreshState();
}

// Looks the controller up anew on each call and gives null without a live container or before a
// class is opened. Callers have to check the result.
std::shared_ptr<SeatingPlanController> SeatingPlanScreenModel::controller() const
{
    Container* current = container();
    if (current == nullptr || current->isDisposed() || m_class.id.isEmpty()) {
        return nullptr;
    }
    return current->notifier(seatingPlanControllerProvider(m_class.id));
}

bool SeatingPlanScreenModel::mounted() const
{
    return isMounted(this);
}

SeatingPlanScreenModel::State SeatingPlanScreenModel::state() const
{
    return pageState(m_inputs);
}

// Emits only when the state or the error text differs from what was last announced. Going from
// Failed with one text to Failed with another still emits, while a repeated Loading does not.
void SeatingPlanScreenModel::refreshState()
{
    const State now = state();
    if (now != m_shownState || m_errorText != m_shownError) {
        m_shownState = now;
        m_shownError = m_errorText;
        Q_EMIT stateChanged();
    }
}

// Rebuilds the menu rows from the checklists and the plan, so it has to run after a change of
// either one. At most the row whose id matches the selected column is ticked.
void SeatingPlanScreenModel::refreshFocus()
{
    QList<FocusMenuRows::Entry> entries;
    for (const ChecklistEntity& checklist : m_checklists) {
        // focusActive() is false while there is no plan, so the short circuit keeps an empty
        // m_plan from being dereferenced.
        const bool checked = focusActive() && m_plan->selectedCustomColumn == checklist.id;
        entries.append(FocusMenuRows::Entry{checklist.id, QStringLiteral("Fokus: ") + checklist.name, checked});
    }
    m_focusRows.setEntries(entries);
    Q_EMIT focusChanged();
}

QString SeatingPlanScreenModel::dateText() const
{
    return m_plan ? DateHelper::formatDate(m_plan->selectedDate) : QString();
}

void SeatingPlanScreenModel::setPhone(bool phone)
{
    if (phone == m_phone) {
        return;
    }
    m_phone = phone;
    Q_EMIT layoutChanged();
}

// The glyph shows where the button leads, not the current view: from the compact grid to the free
// canvas and the other way round.
QString SeatingPlanScreenModel::viewToggleGlyph() const
{
    return compactGrid() ? iconText(materialIcon<"zoom_out_map">()) : iconText(materialIcon<"grid_view">());
}

QString SeatingPlanScreenModel::viewToggleTooltip() const
{
    return compactGrid() ? QStringLiteral("Freie Fläche anzeigen") : QStringLiteral("Kompaktes Raster anzeigen");
}

QString SeatingPlanScreenModel::focusTooltip() const
{
    return m_plan ? focusTooltipFor(*m_plan, m_checklists) : QStringLiteral("Fokus / Checklisten");
}

// Here the glyph shows the current state, open while editing, whereas the tooltip names what a
// press will do.
QString SeatingPlanScreenModel::lockGlyph() const
{
    return editMode() ? iconText(materialIcon<"lock_open">()) : iconText(materialIcon<"lock">());
}

QString SeatingPlanScreenModel::lockTooltip() const
{
    return editMode() ? QStringLiteral("Bearbeitungsmodus beenden") : QStringLiteral("Sitzplan bearbeiten");
}

bool SeatingPlanScreenModel::canLeave() const
{
    // RoutePage::of needs a non-const pointer, hence the cast in this const getter; the model
    // itself is not changed.
    const RoutePage* page = RoutePage::of(const_cast<SeatingPlanScreenModel*>(this));
    return page != nullptr && page->router() != nullptr && page->router()->canPop();
}

QString SeatingPlanScreenModel::backGlyph() const
{
    return iconText(materialIcon<"arrow_back">());
}

QString SeatingPlanScreenModel::calendarGlyph() const
{
    return iconText(materialIcon<"calendar_today">());
}

QString SeatingPlanScreenModel::focusGlyph() const
{
    return iconText(materialIcon<"filter_list">());
}

QString SeatingPlanScreenModel::viewOptionsGlyph() const
{
    return iconText(materialIcon<"tune">());
}

QString SeatingPlanScreenModel::resetGlyph() const
{
    return iconText(materialIcon<"restart_alt">());
}

QString SeatingPlanScreenModel::emptyGlyph() const
{
    return iconText(materialIcon<"group_off">());
}

QString SeatingPlanScreenModel::addGlyph() const
{
    return iconText(materialIcon<"add">());
}

void SeatingPlanScreenModel::toggleEditMode()
{
    detach(runToggleEditMode(), LogArea::seating, QStringLiteral("Bearbeitungsmodus"));
}

// Does nothing without a controller. The new mode is not set here; it arrives as a new plan state
// through the watch in open.
QCoro::Task<void> SeatingPlanScreenModel::runToggleEditMode()
{
    const auto plan = controller();
    if (!plan) {
        co_return;
    }
    co_await bindOutcome(this, plan->toggleEditMode(), defaultWriteFailureMessage);
}

// Each press undoes one step. With an element selected in edit mode, the first press clears the
// selection, the second ends the edit mode and the third goes back.
void SeatingPlanScreenModel::handleEscape()
{
    const auto plan = controller();
    if (plan && m_plan && m_plan->selectedElementId) {
        plan->selectElement(std::nullopt);
    } else if (plan && editMode()) {
        toggleEditMode();
    } else {
        leave();
    }
}

// The choice is remembered even where it has no effect. On a phone outside edit mode, the first
// call turns the compact grid off and the second turns it on again.
void SeatingPlanScreenModel::toggleView()
{
    m_freeCanvas = !m_freeCanvas;
    Q_EMIT layoutChanged();
}

void SeatingPlanScreenModel::chooseFocus(const QString& value)
{
    const auto plan = controller();
    if (!plan) {
        return;
    }
    // "standard" is a reserved word of the menu; other values are passed to the controller as a
    // checklist id without being looked up here.
    if (value == QStringLiteral("standard")) {
        plan->setFocusMode(SeatingFocusMode::standard);
    } else {
        plan->setFocusMode(SeatingFocusMode::customCheckbox, value);
    }
}

void SeatingPlanScreenModel::pickDate(QQuickItem* context)
{
    detach(runPickDate(QPointer<QQuickItem>(context)), LogArea::seating, QStringLiteral("Sitzplan-Datum wählen"));
}

// Reads which days can be chosen, shows the picker and hands the picked day to the controller. The
// context is a QPointer taken by value because the item may be destroyed while the coroutine
// waits.
QCoro::Task<void> SeatingPlanScreenModel::runPickDate(QPointer<QQuickItem> context)
{
    const QPointer<SeatingPlanScreenModel> self = this;
    if (!m_plan) {
        co_return;
    }
    // The day is copied before the first wait, so the lesson day query and the picker start from
    // the same day even if the plan changes meanwhile.
    const CalendarDay chosenDay = m_plan->selectedDate;
    DatePickerOptions options;
    options.helpText = QStringLiteral("Nur Unterrichtstage wählbar");
    try {
        if (Container* session = container(); session != nullptr && !session->isDisposed()) {
            const std::shared_ptr<ILessonDayQueries> lessonDays = session->read(lessonDayQueriesProvider);
            auto asking = lessonDays->getSelectableLessonDayPredicate(m_class.id, chosenDay);
            options.selectableDayPredicate = co_await std::move(asking);
        }
    } catch (...) {
        // Without the lesson days every day can be chosen.
        AppLogger::debug(QStringLiteral("Unterrichtstage nicht lesbar – jeder Tag ist wählbar"), LogArea::seating);
    }
    // The wait above may outlast the page. The QPointer is tested first, since calling mounted()
    // on a destroyed model would be undefined behaviour.
    if (!self || !context || !self->mounted()) {
        co_return;
    }
    auto picking = showAppDatePicker(context.data(), chosenDay, options);
    const std::optional<CalendarDay> picked = co_await picking;
    // An empty result means no day was picked, and the plan keeps its date.
    if (!self || !picked || !self->mounted()) {
        co_return;
    }
    if (const auto plan = self->controller()) {
        plan->setDate(*picked);
    }
}

void SeatingPlanScreenModel::resetPlan()
{
    detach(runReset(), LogArea::seating, QStringLiteral("Sitzplan zurücksetzen"));
}

// Asks for confirmation, reads the pupils of the class and passes their ids to the controller.
// Each wait before the final write is followed by a check that the model is still there.
QCoro::Task<void> SeatingPlanScreenModel::runReset()
{
    const QPointer<SeatingPlanScreenModel> self = this;
    auto asking = DialogHelper::showConfirmDialog(
        this, QStringLiteral("Sitzplan zurücksetzen?"),
        QStringLiteral("Alle Lernenden werden zurück in die Ablage gelegt, um neu platziert zu werden."),
        QStringLiteral("Zurücksetzen"), ConfirmDialogOptions{ActionLabels::cancel(), true});
    const bool confirmed = co_await asking;
    if (!confirmed || !self || !self->mounted()) {
        co_return;
    }
    Container* session = self->container();
    if (session == nullptr || session->isDisposed()) {
        co_return;
    }
    // The pupils are read after the confirmation instead of being taken from the watch, so the ids
    // match the class at that moment.
    const std::shared_ptr<IStudentQueries> queries = session->read(studentQueriesProvider);
    auto reading = queries->getStudentsForClass(m_class.id);
    const QList<StudentEntity> students = co_await std::move(reading);
    if (!self || !self->mounted()) {
        co_return;
    }
    QStringList ids;
    for (const StudentEntity& student : students) {
        ids.append(student.id);
    }
    const auto plan = self->controller();
    if (!plan) {
        co_return;
    }
    co_await bindOutcome(self.data(), plan->resetPlan(ids), defaultWriteFailureMessage);
}

void SeatingPlanScreenModel::openViewOptions()
{
    DialogDescription description;
    description.title = QStringLiteral("Ansicht anpassen");
    description.content = kOptionsContent;
    description.actions = kOptionsActions;
    // The dialog's QML works on this same model, so changes made there show on the page behind it.
    description.model = this;
    detach(DialogHelper::showResponsiveDialog(this, std::move(description)), LogArea::seating,
           QStringLiteral("Ansicht anpassen"));
}

void SeatingPlanScreenModel::openAddStudents()
{
    if (Container* session = container()) {
        detach(AddStudentsDialog::show(this, *session, m_class), LogArea::seating,
               QStringLiteral("Lernende hinzufügen"));
    }
}

// Invalidates the provider whose failure is on display, so that it loads again. The state has to
// be read first, as it decides between assessments and pupils.
void SeatingPlanScreenModel::retry()
{
    Container* session = container();
    if (session == nullptr) {
        return;
    }
    if (state() == State::AssessmentsFailed) {
        session->invalidate(assessmentsForClassProvider(m_class.id));
    } else {
        session->invalidate(studentsForClassProvider(m_class.id));
    }
}

void SeatingPlanScreenModel::leave()
{
    // Leaves only if the router has a page to go back to, the same condition that canLeave
    // reports; otherwise the call does nothing.
    if (RoutePage* page = RoutePage::of(this);
        page != nullptr && page->router() != nullptr && page->router()->canPop()) {
        page->router()->pop();
    }
}

}  // namespace sorvantik
