#pragma once

#include "app/core/utils/dialogs/dialog_scope.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <qqmlregistration.h>

#include <optional>
#include <vector>

namespace sorvantik {

struct DialogOptions
{
    // Tapping outside (and, for the sheet, dragging it down) closes the dialog.
    bool barrierDismissible = true;
    // The widest the content gets on wide windows.
    double desktopMaxWidth = 450;
    // On wide windows the content is exactly `desktopMaxWidth` wide instead of as wide as it needs.
    bool forceFixedWidth = true;
    // The content scrolls when it does not fit.
    bool isScrollable = true;
    // Objects the dialog owns: deleted in this order, exactly once, after it has closed however
    // it closed. Callers must not delete them.
    std::vector<QObject*> disposeOnClose;
    // Escape and the back action close the dialog with no result; off for the blocking notice.
    bool closesOnEscape = true;
};

// A dialog as its caller describes it. Content and actions are QML files of the caller: each
// root declares `property DialogFrameModel dialog` and `property var model` (the actions' root is
// a DialogActionsRow, which has both; its `destructive` item is the dialog's destructive action).
// They close the dialog with `dialog.close(value)`.
struct DialogDescription
{
    QString title;
    QUrl content;
    QUrl actions;
    // Handed to content and actions as `model`; usually the caller's view-model.
    QObject* model = nullptr;
    DialogOptions options;
};

// The state of one open dialog: its form (bottom sheet below 600 pixels of window width,
// centred dialog from 600), its busy scope, the value it was closed with, and the objects it
// owns.
class DialogFrameModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DialogHelper öffnet Dialoge.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool compact READ compact CONSTANT)
    Q_PROPERTY(bool barrierDismissible READ barrierDismissible CONSTANT)
    Q_PROPERTY(bool closesOnEscape READ closesOnEscape CONSTANT)
    Q_PROPERTY(bool isScrollable READ isScrollable CONSTANT)
    Q_PROPERTY(QUrl contentSource READ contentSource CONSTANT)
    Q_PROPERTY(QUrl actionsSource READ actionsSource CONSTANT)
    Q_PROPERTY(QVariantMap contentProperties READ contentProperties CONSTANT)
    Q_PROPERTY(QVariantMap actionsProperties READ actionsProperties CONSTANT)
    Q_PROPERTY(sorvantik::DialogScope* scope READ scope CONSTANT)

public:
    DialogFrameModel(DialogDescription description, double windowWidth, QObject* parent = nullptr);
    ~DialogFrameModel() override;

    QString title() const { return m_description.title; }
    bool compact() const { return m_compact; }
    bool barrierDismissible() const { return m_description.options.barrierDismissible; }
    bool closesOnEscape() const { return m_description.options.closesOnEscape; }
    bool isScrollable() const { return m_description.options.isScrollable; }
    QUrl contentSource() const { return m_description.content; }
    QUrl actionsSource() const { return m_description.actions; }
    QVariantMap contentProperties() const;
    QVariantMap actionsProperties() const;
    DialogScope* scope() const { return m_scope; }

    // The width of the content: the window's on a sheet; on a dialog `desktopMaxWidth`, or as
    // wide as the content needs up to it when the width is not fixed, never wider than the window
    // leaves room for.
    Q_INVOKABLE double contentWidth(double implicitWidth, double windowWidth) const;
    // Whether letting go of the sheet after dragging it down this far closes it.
    Q_INVOKABLE bool dragDismisses(double distance, double sheetHeight) const;
    // From the caller's content and actions: close with this value.
    Q_INVOKABLE void close(const QVariant& value);
    // From the frame, once it has closed, however that happened.
    Q_INVOKABLE void closed();
    // The frame went away without closing (its window was destroyed).
    void abandon();

    bool isFinished() const { return m_finished; }
    std::optional<QVariant> result() const { return m_result; }

Q_SIGNALS:
    void closeRequested();
    void finished();

private:
    DialogDescription m_description;
    bool m_compact = false;
    DialogScope* m_scope = nullptr;
    std::vector<QPointer<QObject>> m_owned;
    std::optional<QVariant> m_result;
    bool m_finished = false;
};

}  // namespace sorvantik
