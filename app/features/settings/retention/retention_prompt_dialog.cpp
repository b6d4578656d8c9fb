/*
 * Runs the buttons of a retention prompt and turns the way it closed into an answer. The export
 * step leaves the dialog open, while the keep step is followed by closing with false. Both steps
 * run through `DialogHelper::callGuarded` and work on copies, so they don't depend on the model
 * while they wait. `showRetentionPrompt` opens the dialog and maps its closing value to true,
 * false or none.
 */
#include "app/features/settings/retention/retention_prompt_dialog.h"

#include "app/core/result/dialog_write.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "packages/observability/app_logger.h"

#include <QPointer>

namespace sorvantik {

namespace {

// Parameters, not captures: the coroutine keeps them however long it runs.
QCoro::Task<void> runStep(RetentionPromptModel::Step step, QPointer<QObject> button)
{
    // An empty step, or a button that is already gone, completes at once without doing anything.
    if (step && button) {
        co_await step(button.data());
    }
}

QCoro::Task<void> keepThenClose(RetentionPromptModel::Step step, QPointer<QObject> button,
                                QPointer<DialogFrameModel> dialog)
{
    // An exception from the step passes through here, so the dialog is then not closed.
    co_await runStep(std::move(step), button);
    // Checked only after the wait, since the dialog may have closed while the step ran.
    if (dialogStillOpen(dialog)) {
        dialog->close(false);
    }
}

}  // namespace

RetentionPromptModel::RetentionPromptModel(Texts texts, Step exportStep, Step keepStep, QObject* parent)
    : QObject(parent)
    , m_texts(std::move(texts))
    , m_export(std::move(exportStep))
    , m_keep(std::move(keepStep))
{
}

void RetentionPromptModel::exportFirst(QObject* button)
{
    DialogHelper::callGuarded(
        button, [step = m_export, button = QPointer<QObject>(button)] { return runStep(step, button); },
        QStringLiteral("Vorher exportieren"));
}

void RetentionPromptModel::keep(QObject* button, DialogFrameModel* dialog)
{
    // With no step there is nothing to wait for, so the dialog closes directly.
    if (!m_keep) {
        if (dialogStillOpen(QPointer<DialogFrameModel>(dialog))) {
            dialog->close(false);
        }
        return;
    }
    DialogHelper::callGuarded(
        button,
        [step = m_keep, button = QPointer<QObject>(button), dialog = QPointer<DialogFrameModel>(dialog)] {
            return keepThenClose(step, button, dialog);
        },
        m_texts.keepLabel);
}

QCoro::Task<std::optional<bool>> showRetentionPrompt(QObject* context, RetentionPromptModel* model)
{
    DialogDescription description;
    description.title = model->title();
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/RetentionPromptContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/RetentionPromptActions.qml"));
    description.model = model;
    description.options.disposeOnClose = {model};
    const std::optional<QVariant> closedWith =
        co_await DialogHelper::showResponsiveDialog(context, std::move(description));
    // A dismissed dialog must not count as an answer. `toBool` would turn an invalid value into
    // false, which callers read as the first button, so anything but a real bool becomes none.
    if (!closedWith || closedWith->typeId() != QMetaType::Bool) {
        co_return std::nullopt;
    }
    co_return closedWith->toBool();
}

}  // namespace sorvantik
