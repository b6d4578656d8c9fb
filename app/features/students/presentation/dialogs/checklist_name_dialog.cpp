/*
 * Runs one text field either as a create or as a rename, decided by whether a renamed id is
 * present. The two static functions build the object for their case and hand it to the dialog
 * opener; a press of the button then goes through confirm to submit. Submit trims the text, skips
 * needless writes, and otherwise awaits the command before closing the frame and handling the
 * outcome.
 */
#include "app/features/students/presentation/dialogs/checklist_name_dialog.h"

#include "app/features/students/presentation/dialogs/dialog_support.h"

namespace sorvantik {

// The field starts with the current name, so a rename opens prefilled and a new checklist opens
// blank.
ChecklistNameDialog::ChecklistNameDialog(std::shared_ptr<ChecklistCommands> commands, QString classId,
                                         std::optional<QString> renamedId, QString currentName, QObject* opener)
    : m_commands(std::move(commands))
    , m_classId(std::move(classId))
    , m_renamedId(std::move(renamedId))
    , m_currentName(std::move(currentName))
    , m_opener(opener)
    , m_text(m_currentName)
{
}

void ChecklistNameDialog::showForNew(QObject* context, std::shared_ptr<ChecklistCommands> commands, QString classId)
{
    openStudentsDialog(context, QStringLiteral("Checkliste hinzufügen"), "ChecklistName",
                       new ChecklistNameDialog(std::move(commands), std::move(classId), std::nullopt, {}, context));
}

void ChecklistNameDialog::showForRename(QObject* context, std::shared_ptr<ChecklistCommands> commands,
                                        QString checklistId, QString currentName)
{
    openStudentsDialog(
        context, QStringLiteral("Checkliste umbenennen"), "ChecklistName",
        new ChecklistNameDialog(std::move(commands), {}, std::move(checklistId), std::move(currentName), context));
}

void ChecklistNameDialog::setText(const QString& text)
{
    if (m_text == text) {
        return;
    }
    m_text = text;
    Q_EMIT textChanged();
}

QString ChecklistNameDialog::hint() const
{
    return m_renamedId ? QString() : QStringLiteral("Name der Checkliste (z.\u00A0B. Klassenkasse)");
}

void ChecklistNameDialog::confirm(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, confirmLabel());
}

QCoro::Task<void> ChecklistNameDialog::submit(QPointer<DialogFrameModel> dialog)
{
    const QString name = m_text.trimmed();
    // With the current name "Klassenkasse", the input " Klassenkasse " trims to the same name and
    // closes without a write.
    if (name.isEmpty() || (m_renamedId && name == m_currentName)) {
        if (dialogStillOpen(dialog)) {
            dialog->close(false);
        }
        co_return;
    }
    // Copied before the wait, so that nothing after it reads a member of a dialog object that may
    // be gone.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<ChecklistCommands> commands = m_commands;
    // The task is named before the wait: GCC 12 mishandles a ?: temporary inside co_await.
    QCoro::Task<WriteOutcome<>> pending =
        m_renamedId ? commands->rename(*m_renamedId, name) : commands->create(m_classId, name);
    const WriteOutcome<> outcome = co_await std::move(pending);
    if (!dialogStillOpen(dialog)) {
        co_return;
    }
    // The frame closes even when the write failed; it is told true only on success, and the opener
    // then handles the outcome.
    dialog->close(isWriteOk(outcome));
    if (opener && isMounted(opener.data())) {
        handleWriteOutcome(opener.data(), outcome);
    }
}

}  // namespace sorvantik
