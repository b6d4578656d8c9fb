/*
 * Collects the start values for the class dialog, holds the edits while it is open and writes them
 * on save. `show` gathers everything first and hands it to the model, which works on its own
 * copies, so the class list does not change under the open dialog. `runSave` checks the name, then
 * adds or updates through the class commands and lets the outcome settle the dialog. The view can
 * disappear during a wait, so the coroutines test their QPointers before going on.
 */
#include "app/features/classes/presentation/dialogs/add_or_edit_class_dialog.h"

#include "app/core/access/feedback/readonly_feedback.h"
#include "app/core/result/dialog_write.h"
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/classes/presentation/class_screen_rules.h"
#include "app/features/classes/presentation/utils/grading_system_change_confirmation.h"
#include "app/features/classes/providers.h"
#include "packages/observability/fire_in_session.h"

#include <QVariantMap>

namespace sorvantik {

// `start` is moved into `m_start` first, and the year and its choices are then read from there.
// This relies on `m_start` being declared before them in the class.
AddOrEditClassModel::AddOrEditClassModel(QObject* context, Container& container, ClassFormStart start, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_container(&container)
    , m_start(std::move(start))
    , m_schoolYear(m_start.schoolYear)
    , m_yearChoices(addDialogYearChoices(m_start.availableYears, m_start.schoolYear))
{
    if (m_start.existing) {
        const SchoolClassUIModel& existing = *m_start.existing;
        m_name = existing.name;
        m_subject = existing.subject;
        m_color = existing.entity.color;
        m_examSystem = existing.entity.examGradingSystem->id();
        m_participationSystem = existing.entity.participationSystem->id();
    } else {
        // Only a new class takes the default systems; an existing one keeps its own.
        m_examSystem = m_start.defaults.examSystem;
        m_participationSystem = m_start.defaults.participationSystem;
    }
}

void AddOrEditClassModel::setName(const QString& name)
{
    if (name == m_name) {
        return;
    }
    m_name = name;
    // Typing can only clear the error, as soon as the name has a visible character; `runSave` is
    // what raises it. The one signal below covers both properties.
    if (m_nameError && !m_name.trimmed().isEmpty()) {
        m_nameError = false;
    }
    Q_EMIT nameChanged();
}

void AddOrEditClassModel::setSubject(const QString& subject)
{
    if (subject == m_subject) {
        return;
    }
    m_subject = subject;
    Q_EMIT subjectChanged();
}

void AddOrEditClassModel::setSchoolYear(const QString& year)
{
    // The year can be picked only for a new class; for an existing one the call is ignored.
    if (year == m_schoolYear || !isNew()) {
        return;
    }
    m_schoolYear = year;
    Q_EMIT schoolYearChanged();
}

QString AddOrEditClassModel::yearHint() const
{
    // An existing class gets no hint, even when its year is past.
    return isNew() && isPastYear(m_schoolYear, m_start.currentYear) ? QStringLiteral("Vergangenes Schuljahr")
                                                                    : QString();
}

void AddOrEditClassModel::setColor(const QVariant& hue)
{
    std::optional<int> next;
    if (hue.isValid() && !hue.isNull()) {
        // Normalizing before the comparison makes 360 and 0 the same hue, so switching between
        // them emits nothing.
        next = normalizedHue(hue.toDouble());
    }
    if (next == m_color) {
        return;
    }
    m_color = next;
    Q_EMIT colorChanged();
}

QVariantList AddOrEditClassModel::takenHues() const
{
    QVariantList hues;
    for (const SchoolClassUIModel& other : m_start.classes) {
        // Only classes of the chosen year count. The class being edited is skipped, or its own
        // colour would be marked as taken.
        if (other.schoolYear() != m_schoolYear || !other.color()
            || (m_start.existing && other.id() == m_start.existing->id())) {
            continue;
        }
        // Two classes sharing a hue give one entry.
        if (!hues.contains(*other.color())) {
            hues.append(*other.color());
        }
    }
    return hues;
}

void AddOrEditClassModel::setExamSystem(const QString& id)
{
    if (id == m_examSystem) {
        return;
    }
    m_examSystem = id;
    Q_EMIT examSystemChanged();
}

void AddOrEditClassModel::setParticipationSystem(const QString& id)
{
    if (id == m_participationSystem) {
        return;
    }
    m_participationSystem = id;
    Q_EMIT participationSystemChanged();
}

QString AddOrEditClassModel::title() const
{
    return isNew() ? QStringLiteral("Neue Klasse anlegen") : QStringLiteral("Klasse bearbeiten");
}

void AddOrEditClassModel::save(QObject* button, DialogFrameModel* dialog)
{
    // The dialog may be destroyed while the save is waiting, so the coroutine gets a QPointer
    // instead of the raw pointer.
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return runSave(frame); }, QStringLiteral("Klasse speichern"));
}

QCoro::Task<void> AddOrEditClassModel::runSave(QPointer<DialogFrameModel> dialog)
{
    const QPointer<AddOrEditClassModel> self(this);
    // The trimmed copies are what gets written; the fields themselves keep the text as typed.
    const QString name = m_name.trimmed();
    const QString subject = m_subject.trimmed();
    // A blank name ends the save before anything is written, and the dialog stays open showing the
    // error.
    if (name.isEmpty()) {
        m_nameError = true;
        Q_EMIT nameChanged();
        co_return;
    }
    // The local shared_ptr keeps the commands alive across the waits below.
    const std::shared_ptr<ClassCommands> commands = m_container->read(classCommandsProvider);
    WriteOutcome<> outcome;
    QString done;
    if (!m_start.existing) {
        // An empty subject becomes no subject, not an empty string.
        ClassDraft draft{name,
                         subject.isEmpty() ? std::nullopt : std::optional<QString>(subject),
                         m_schoolYear,
                         m_examSystem,
                         m_participationSystem,
                         m_color};
        done = QStringLiteral("Klasse ") + name + QStringLiteral(" angelegt.");
        outcome = co_await commands->addClass(std::move(draft));
    } else {
        // Copied into the coroutine, because `m_start` goes away with the model if the dialog
        // closes during a wait.
        const SchoolClassEntity entity = m_start.existing->entity;
        const bool confirmed = co_await confirmGradingSystemChangeIfNeeded(m_context.data(), *m_container, entity,
                                                                           m_examSystem, m_participationSystem);
        // Declining leaves the dialog open with its values. The model must still exist here, since
        // the lines below read its members.
        if (!confirmed || !self) {
            co_return;
        }
        ClassUpdate update;
        update.name = name;
        // An emptied subject is sent as an explicit ClearField, and so is a removed colour further
        // down.
        update.subject = subject.isEmpty() ? FieldPatch<QString>(ClearField{}) : FieldPatch<QString>(SetField{subject});
        // Taken from the entity, so saving an edit does not move the class to another year.
        update.schoolYear = entity.schoolYear;
        update.examGradingSystem = m_examSystem;
        update.participationSystem = m_participationSystem;
        update.color = m_color ? FieldPatch<int>(SetField{*m_color}) : FieldPatch<int>(ClearField{});
        done = QStringLiteral("Klasse aktualisiert.");
        outcome = co_await commands->updateClass(entity, std::move(update), true);
    }
    // The write has finished by now; if the view is gone, only the feedback is skipped. `self` is
    // tested first because the context is read through it.
    if (!self || !isMounted(self->m_context.data())) {
        co_return;
    }
    settleDialogWrite(dialog, self->m_context.data(), outcome, defaultWriteFailureMessage,
                      [done] { SnackbarHelper::showSuccess(done); });
}

QCoro::Task<void> AddOrEditClassDialog::show(QObject* context, Container& container,
                                             std::optional<SchoolClassUIModel> existingClass)
{
    const QPointer<QObject> guarded(context);
    const bool writable = co_await warnIfReadonly(container, context);
    // The read-only check may wait, so the context is tested again before it is used.
    if (!writable || !guarded || !isMounted(guarded.data())) {
        co_return;
    }
    ClassFormStart start;
    start.existing = existingClass;
    // A new class starts in the active year, which need not be the year that today falls in.
    start.schoolYear = existingClass ? existingClass->schoolYear() : container.read(activeYearProvider);
    const std::shared_ptr<IClassQueries> queries = container.read(classQueriesProvider);
    start.defaults = co_await queries->getClassCreationDefaults();
    if (!guarded || !isMounted(guarded.data())) {
        co_return;
    }
    start.availableYears = container.read(availableSchoolYearsProvider);
    // Derived from today, so the hint about a past year does not depend on which year is being
    // viewed.
    start.currentYear = container.read(schoolYearConfigProvider).labelOf(container.read(todayProvider));
    start.examsWord = container.read(terminologyProvider).exams;
    // Held here: the list lives in the read value, not in the provider.
    const auto classes = container.read(classesProvider);
    // If the classes have no value yet, the list stays empty and no hue is marked as taken.
    if (const QList<SchoolClassUIModel>* known = classes.valueOrNull()) {
        start.classes = *known;
    }
    // The model is created without a parent, so `disposeOnClose` below has to name it for it to be
    // released with the dialog.
    auto* model = new AddOrEditClassModel(guarded.data(), container, std::move(start));
    DialogDescription description;
    description.title = model->title();
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/AddOrEditClassContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/AddOrEditClassActions.qml"));
    description.model = model;
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(guarded.data(), std::move(description));
}

}  // namespace sorvantik
