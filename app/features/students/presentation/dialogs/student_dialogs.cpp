/*
 * Runs the confirm-then-delete flow for one pupil and opens the checklist dialogs. Both
 * confirmDeleteStudent overloads meet in the one that takes the commands: it asks through
 * askDeleteStudent, checks that the view is still there, then hands over to runDeletion, which
 * deleteStudent uses without asking. The deletion reads its commands from the container up front,
 * so its suspended steps need only the shared pointer and a guarded view.
 */
#include "app/features/students/presentation/dialogs/student_dialogs.h"

#include "app/core/result/write_outcome_feedback.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/students/presentation/dialogs/dialog_support.h"
#include "app/core/utils/mounted.h"
#include "app/features/classes/providers.h"
#include "app/features/students/presentation/dialogs/checklist_manager_model.h"
#include "app/features/students/presentation/dialogs/checklist_name_dialog.h"
#include "app/features/students/providers.h"
#include "packages/injection/container.h"

#include <QPointer>

namespace sorvantik {

namespace {

// Takes its parameters by value so that they live in the coroutine frame across the wait; the
// QPointer turns null if the view is destroyed meanwhile.
QCoro::Task<bool> runDeletion(QPointer<QObject> context, std::shared_ptr<StudentCommands> commands,
                              StudentEntity student)
{
    // Capturing by reference works only because the frame that holds both parameters stays alive
    // until the awaited run returns; an action kept beyond that wait would dangle.
    std::function<QCoro::Task<WriteOutcome<>>()> action = [&commands, &student] {
        return commands->deleteStudent(student);
    };
    const WriteOutcome<> outcome = co_await DialogHelper::runWithProgress(context.data(), std::move(action));
    // Without a shown view there is nothing to report over, but the caller still learns whether
    // the deletion took effect.
    if (!context || !isMounted(context.data())) {
        co_return isWriteOk(outcome);
    }
    co_return handleWriteOutcome(context.data(), outcome);
}

}  // namespace

QCoro::Task<bool> askDeleteStudent(QObject* context, StudentUIModel student)
{
    ConfirmDialogOptions options;
    options.isDestructive = true;
    co_return co_await DialogHelper::showConfirmDialog(
        context, QStringLiteral("Wirklich löschen?"),
        student.displayName() + QStringLiteral(" wird mit allen Noten und Ereignissen auf allen Geräten gelöscht."),
        QStringLiteral("Löschen"), options);
}

// Not a coroutine itself: the container is read during the call, and the task works on its own
// copies.
QCoro::Task<bool> deleteStudent(QObject* context, Container& container, StudentUIModel student)
{
    return runDeletion(context, container.read(studentCommandsProvider), student.student());
}

QCoro::Task<bool> confirmDeleteStudent(QObject* context, Container& container, StudentUIModel student)
{
    // Read before the question: the container may be gone once it is answered.
    return confirmDeleteStudent(context, container.read(studentCommandsProvider), std::move(student));
}

QCoro::Task<bool> confirmDeleteStudent(QObject* context, std::shared_ptr<StudentCommands> commands,
                                       StudentUIModel student)
{
    // The raw pointer may dangle once the question has been open, so only the guard is used after
    // the wait.
    const QPointer<QObject> guard = context;
    const bool confirmed = co_await askDeleteStudent(context, student);
    if (!confirmed || !guard || !isMounted(guard.data())) {
        co_return false;
    }
    co_return co_await runDeletion(guard, std::move(commands), student.student());
}

// The maximum width of 300 replaces the default of 450.
void showManageChecklistsDialog(QObject* context, Container& container, QString classId)
{
    openStudentsDialog(context, QStringLiteral("Checklisten verwalten"), "ChecklistManager",
                       new ChecklistManagerModel(container, std::move(classId), context), 300);
}

void showAddCustomColumnDialog(QObject* context, Container& container, QString classId)
{
    ChecklistNameDialog::showForNew(context, container.read(checklistCommandsProvider), std::move(classId));
}

void showRenameChecklistDialog(QObject* context, Container& container, QString checklistId, QString currentName)
{
    ChecklistNameDialog::showForRename(context, container.read(checklistCommandsProvider), std::move(checklistId),
                                       std::move(currentName));
}

}  // namespace sorvantik
