/*
 * Turns the shortcut catalogue into variant lists and maps that QML can read, and shows them in a
 * responsive dialog. The model copies the texts once, when it is built; the coroutine then waits
 * until the dialog's task ends.
 */
#include "app/core/presentation/keyboard/keyboard_shortcuts.h"

#include "app/core/presentation/keyboard/shortcut_catalogue.h"
#include "app/core/utils/dialogs/dialog_helper.h"

#include <QVariantMap>

namespace sorvantik {

KeyboardShortcutsReferenceModel::KeyboardShortcutsReferenceModel(QObject* parent)
    : QObject(parent)
{
    for (const ShortcutGroup& group : shortcutCatalogue()) {
        QVariantList rows;
        for (const ShortcutRow& row : group.rows) {
            // The map keys are the names by which QML reaches the values, so renaming one here
            // means renaming it there.
            rows.append(QVariantMap{{QStringLiteral("keys"), row.keys()}, {QStringLiteral("label"), row.label()}});
        }
        m_groups.append(QVariantMap{{QStringLiteral("title"), group.title},
                                    {QStringLiteral("description"), group.description},
                                    {QStringLiteral("rows"), rows}});
    }
}

QCoro::Task<void> showKeyboardShortcuts(QObject* context)
{
    auto* reference = new KeyboardShortcutsReferenceModel();
    DialogDescription description;
    description.title = QStringLiteral("Tastaturkürzel");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Keyboard/KeyboardShortcutsReference.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Keyboard/KeyboardShortcutsActions.qml"));
    description.model = reference;
    // The model is made without a parent, so this list is what ties its lifetime to the dialog.
    description.options.disposeOnClose = {reference};
    auto shown = DialogHelper::showResponsiveDialog(context, std::move(description));
    co_await shown;
}

}  // namespace sorvantik
