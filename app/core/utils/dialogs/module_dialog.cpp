/*
 * Builds the description of a dialog from a module and a file prefix, then starts it in a detached
 * coroutine so the caller does not wait.
 */
#include "app/core/utils/dialogs/module_dialog.h"

#include "app/core/utils/dialogs/dialog_helper.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

QCoro::Task<void> awaitDialog(QObject* context, DialogDescription description)
{
    co_await DialogHelper::showResponsiveDialog(context, std::move(description));
}

}  // namespace

void openModuleDialog(QObject* context, QString title, const QString& module, const char* files, QObject* state,
                      double maxWidth)
{
    // Module "Notes" with files "Edit" gives qrc:/qt/qml/Sorvantik/Notes/EditContent.qml and
    // EditActions.qml.
    const QString base = QStringLiteral("qrc:/qt/qml/Sorvantik/") + module + u'/' + QString::fromLatin1(files);
    DialogDescription description;
    // Copied, because the title itself is moved into detach at the end.
    description.title = title;
    description.content = QUrl(base + QStringLiteral("Content.qml"));
    description.actions = QUrl(base + QStringLiteral("Actions.qml"));
    description.model = state;
    description.options.desktopMaxWidth = maxWidth;
    description.options.disposeOnClose = {state};
    detach(awaitDialog(context, std::move(description)), LogArea::ui, std::move(title));
}

}  // namespace sorvantik
