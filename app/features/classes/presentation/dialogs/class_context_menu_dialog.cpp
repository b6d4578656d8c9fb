/*
 * Shows the menu of actions for a class and runs the one picked. The entry list is turned into
 * plain data for QML, the dialog closes with the index of the pick, and that index is looked up in
 * the same list to find the action. Both the menu and the delete flow suspend while the user
 * decides, so they check after each wait that the context still exists and is mounted. Most
 * actions forward to another dialog; deletion is handled here, with a confirmation, a progress
 * overlay and a final message.
 */
#include "app/features/classes/presentation/dialogs/class_context_menu_dialog.h"

#include "app/core/result/write_outcome_feedback.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/classes/presentation/dialogs/add_or_edit_class_dialog.h"
#include "app/features/classes/presentation/dialogs/change_class_year_dialog.h"
#include "app/features/classes/presentation/dialogs/class_merge_dialog.h"
#include "app/features/classes/presentation/promotion_flow.h"
#include "app/features/classes/providers.h"
#include "app/features/students/presentation/dialogs/add_students_dialog.h"
#include "app/features/students/presentation/dialogs/student_transfer_dialog.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>
#include <QVariantMap>

namespace sorvantik {

namespace {

QUrl classFile(const char* name)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/") + QLatin1String(name));
}

QCoro::Task<void> editClass(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    co_await AddOrEditClassDialog::show(context, container, schoolClass);
}

QCoro::Task<void> addStudents(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    co_await AddStudentsDialog::show(context, container, schoolClass.entity);
}

QCoro::Task<void> transferStudents(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    // This dialog's show is not awaited, so the task ends as soon as the call returns. The
    // coroutine form is there to fit ClassMenuEntry::Action.
    StudentTransferDialog::show(context, container, std::move(schoolClass.entity));
    co_return;
}

QCoro::Task<void> mergeClass(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    // show detaches its own coroutine, so this task completes while the merge dialog is still
    // open.
    ClassMergeDialog::show(context, container, std::move(schoolClass));
    co_return;
}

QCoro::Task<void> promoteClass(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    co_await promoteFromMenu(context, container, std::move(schoolClass));
}

QCoro::Task<void> changeYear(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    co_await ChangeClassYearDialog::show(context, container, std::move(schoolClass));
}

}  // namespace

QList<ClassMenuEntry> classMenuEntries()
{
    // The values follow the field order of ClassMenuEntry: glyph, label, action, dividerBefore,
    // destructive. A single trailing true therefore means a divider, as for adding students, while
    // deletion sets both flags. An entry's position is also the index the menu answers with.
    return {
        {iconText(materialIcon<"edit">()), QStringLiteral("Klasse bearbeiten"), editClass},
        {iconText(materialIcon<"person_add">()), QStringLiteral("Lernende hinzufügen"), addStudents, true},
        {iconText(materialIcon<"move_up">()), QStringLiteral("Lernende übernehmen / vereinen"), transferStudents},
        {iconText(materialIcon<"merge">()), QStringLiteral("Klasse mit anderer verschmelzen"), mergeClass},
        {iconText(materialIcon<"upgrade">()), QStringLiteral("In ein Schuljahr übernehmen"), promoteClass},
        {iconText(materialIcon<"swap_horiz">()), QStringLiteral("Schuljahr ändern"), changeYear},
        {iconText(materialIcon<"delete">()), QStringLiteral("Klasse löschen"), showDeleteConfirmDialog, true, true},
    };
}

ClassMenuModel::ClassMenuModel(const QList<ClassMenuEntry>& entries, QObject* parent)
    : QObject(parent)
{
    for (const ClassMenuEntry& entry : entries) {
        // The action is left out, as QML needs only what it displays. The maps must keep the order
        // of the given list, because runClassMenu uses the returned index on that list.
        m_entries.append(QVariantMap{{QStringLiteral("label"), entry.label},
                                     {QStringLiteral("glyph"), entry.glyph},
                                     {QStringLiteral("destructive"), entry.destructive},
                                     {QStringLiteral("dividerBefore"), entry.dividerBefore}});
    }
}

// The container is held by reference across the wait for the menu and then passed to the action,
// so it must outlive both. The context may go away earlier; the QPointer covers that.
QCoro::Task<void> runClassMenu(QObject* context, Container& container, SchoolClassUIModel schoolClass,
                               QList<ClassMenuEntry> entries)
{
    const QPointer<QObject> guarded(context);
    auto* model = new ClassMenuModel(entries);
    DialogDescription description;
    description.title = QStringLiteral("Optionen für ") + classTitle(schoolClass.entity);
    description.content = classFile("ClassMenuContent.qml");
    description.actions = classFile("CloseAction.qml");
    description.model = model;
    description.options.disposeOnClose = {model};
    const std::optional<QVariant> chosen = co_await DialogHelper::showResponsiveDialog(context, std::move(description));
    // No value means the menu closed without a pick. The context is tested again because it may
    // have been destroyed or unmounted while the dialog was open.
    if (!chosen || !guarded || !isMounted(guarded.data())) {
        co_return;
    }
    bool ok = false;
    const int index = chosen->toInt(&ok);
    // toInt gives 0 when the value does not convert, and 0 is also the index of the first entry.
    // Without the ok flag an unusable answer would start that entry's action. With the seven
    // standard entries the valid range is 0 to 6.
    if (!ok || index < 0 || index >= entries.size()) {
        co_return;
    }
    const ClassMenuEntry::Action action = entries[index].action;
    co_await action(guarded.data(), container, std::move(schoolClass));
}

void showClassContextMenu(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    // Nothing awaits the menu here, so the task is detached, with a log area and a label to
    // identify it.
    detach(runClassMenu(context, container, std::move(schoolClass), classMenuEntries()), LogArea::ui,
           QStringLiteral("Klassenmenü"));
}

QCoro::Task<void> showDeleteConfirmDialog(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    const QPointer<QObject> guarded(context);
    // Read before the first suspension, so the container is not touched again after the user has
    // answered. The shared pointer keeps the commands alive through the deletion.
    const std::shared_ptr<ClassCommands> commands = container.read(classCommandsProvider);
    ConfirmDialogOptions options;
    options.isDestructive = true;
    const bool confirmed = co_await DialogHelper::showConfirmDialog(
        context, QStringLiteral("Klasse löschen?"),
        QStringLiteral("Die Klasse „") + classTitle(schoolClass.entity)
            + QStringLiteral("“ wird mit allen Lernenden und Noten auf allen Geräten gelöscht."),
        QStringLiteral("Klasse löschen"), options);
    if (!confirmed || !guarded || !isMounted(guarded.data())) {
        co_return;
    }
    // The lambda captures copies of the class and the commands. It is stored in a local of this
    // coroutine, so those copies last until the awaited run has ended.
    const SchoolClassEntity entity = schoolClass.entity;
    std::function<QCoro::Task<WriteOutcome<>>()> deleting = [commands, entity] {
        return commands->deleteClassWithAllData(entity);
    };
    const WriteOutcome<> outcome = co_await DialogHelper::runWithProgress<WriteOutcome<>>(
        guarded.data(), deleting, QStringLiteral("Klasse wird gelöscht…"));
    // The deletion has been awaited by now. If the context is gone, only the feedback is dropped;
    // nothing is rolled back.
    if (!guarded || !isMounted(guarded.data())) {
        co_return;
    }
    const QString done = QStringLiteral("Klasse „") + classTitle(schoolClass.entity) + QStringLiteral("“ gelöscht.");
    handleWriteOutcome(guarded.data(), outcome, defaultWriteFailureMessage,
                       [done] { SnackbarHelper::showSuccess(done); });
}

}  // namespace sorvantik
