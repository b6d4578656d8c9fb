/*
 * Keeps a cached list of one class's checklists in step with a provider and turns button presses
 * into writes. The listener set up in the constructor refills the cache and the rows; the actions
 * look their checklist up in the cache by id and work on a copy of it. Toggling and deleting write
 * through the shared commands and report the outcome on the opener, while renaming and adding
 * close the manager and open the name dialog on that same opener. No action edits the cache
 * itself, so a write shows up here only when the listener delivers a new value.
 */
#include "app/features/students/presentation/dialogs/checklist_manager_model.h"

#include "app/core/theme/material_icon.h"
#include "app/features/classes/providers.h"
#include "app/features/students/presentation/dialogs/checklist_name_dialog.h"
#include "app/features/students/presentation/dialogs/dialog_support.h"
#include "packages/injection/container.h"

namespace sorvantik {

// The provider key below is m_classId, because the classId parameter has already been moved from
// when the body runs.
ChecklistManagerModel::ChecklistManagerModel(Container& container, QString classId, QObject* opener, QObject* parent)
    : QObject(parent)
    , m_classId(std::move(classId))
    , m_commands(container.read(checklistCommandsProvider))
    , m_opener(opener)
{
    // Hidden checklists stay listed (greyed); an empty list while loading.
    m_subscription = container.listen(
        checklistsForClassProvider(m_classId),
        [self = QPointer<ChecklistManagerModel>(this)](const AsyncValue<QList<ChecklistEntity>>*,
                                                       const AsyncValue<QList<ChecklistEntity>>& next) {
            // A value delivered after the model is destroyed finds a null QPointer and is dropped.
            if (!self) {
                return;
            }
            const QList<ChecklistEntity>* list = next.valueOrNull();
            const bool wasEmpty = self->m_checklists.isEmpty();
            self->m_checklists = list ? *list : QList<ChecklistEntity>();
            self->m_rows.setChecklists(self->m_checklists);
            // Notifies only when emptiness flips: going from 2 to 3 checklists changes just the
            // rows, going from 1 to 0 also emits.
            if (wasEmpty != self->m_checklists.isEmpty()) {
                Q_EMIT self->emptyChanged();
            }
        },
        {}, true);
}

QString ChecklistManagerModel::editGlyph() const
{
    return iconText(materialIcon<"edit">());
}

QString ChecklistManagerModel::deleteGlyph() const
{
    return iconText(materialIcon<"delete">());
}

QString ChecklistManagerModel::addGlyph() const
{
    return iconText(materialIcon<"add">());
}

// The result points into m_checklists and goes stale as soon as the listener replaces that list,
// so callers copy the entity before anything that waits or closes a dialog.
const ChecklistEntity* ChecklistManagerModel::find(const QString& checklistId) const
{
    for (const ChecklistEntity& checklist : m_checklists) {
        if (checklist.id == checklistId) {
            return &checklist;
        }
    }
    return nullptr;
}

void ChecklistManagerModel::toggleHidden(QObject* button, const QString& checklistId)
{
    if (const ChecklistEntity* checklist = find(checklistId)) {
        DialogHelper::callGuarded(
            button, [this, entity = *checklist] { return setHidden(entity); }, QStringLiteral("Spalte umschalten"));
    }
}

void ChecklistManagerModel::remove(QObject* button, const QString& checklistId)
{
    if (const ChecklistEntity* checklist = find(checklistId)) {
        DialogHelper::callGuarded(
            button, [this, entity = *checklist] { return confirmRemove(entity); }, QStringLiteral("Liste löschen"));
    }
}

QCoro::Task<void> ChecklistManagerModel::setHidden(ChecklistEntity checklist)
{
    // The coroutine keeps its own opener and commands, since the model may be gone when the write
    // completes; no member is used after the wait.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<ChecklistCommands> commands = m_commands;
    const WriteOutcome<> outcome = co_await commands->setHidden(checklist.id, !checklist.hidden);
    if (opener && isMounted(opener.data())) {
        handleWriteOutcome(opener.data(), outcome);
    }
}

QCoro::Task<void> ChecklistManagerModel::confirmRemove(ChecklistEntity checklist)
{
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<ChecklistCommands> commands = m_commands;
    ConfirmDialogOptions options;
    options.isDestructive = true;
    const bool confirmed = co_await DialogHelper::showConfirmDialog(
        opener.data(), QStringLiteral("Checkliste löschen?"),
        QStringLiteral("„") + checklist.name + QStringLiteral("“ wird mit allen Haken gelöscht."),
        QStringLiteral("Checkliste löschen"), options);
    // The question can stay open for a long time, so the opener is checked again after the answer,
    // before anything is deleted.
    if (!confirmed || !opener || !isMounted(opener.data())) {
        co_return;
    }
    const WriteOutcome<> outcome = co_await commands->remove(checklist.id);
    if (opener && isMounted(opener.data())) {
        handleWriteOutcome(opener.data(), outcome);
    }
}

void ChecklistManagerModel::rename(DialogFrameModel* dialog, const QString& checklistId)
{
    const ChecklistEntity* checklist = find(checklistId);
    // An unknown id or a vanished opener returns before the close, which leaves the manager open.
    if (checklist == nullptr || !m_opener) {
        return;
    }
    const ChecklistEntity entity = *checklist;
    if (dialog != nullptr) {
        dialog->close(false);
    }
    ChecklistNameDialog::showForRename(m_opener.data(), m_commands, entity.id, entity.name);
}

void ChecklistManagerModel::addNew(DialogFrameModel* dialog)
{
    if (!m_opener) {
        return;
    }
    if (dialog != nullptr) {
        dialog->close(false);
    }
    ChecklistNameDialog::showForNew(m_opener.data(), m_commands, m_classId);
}

}  // namespace sorvantik
