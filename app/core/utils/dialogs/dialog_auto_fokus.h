#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <qqmlregistration.h>

namespace sorvantik {

// Gives a dialog its first keyboard focus as it opens, so keys typed at once reach it: the item
// inside that asked for the focus itself, else the first element of the tab chain, or the first
// regular action when that element is the destructive action. So Enter right after opening never
// confirms a destructive action. Content with no tab stop yet gets it after the first frame.
// Enter in the dialog's last one-line field presses its main (highlighted) action, as the
// keyboard's "done" key would; Enter in an earlier field is left to that field.
class DialogAutoFokus : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The anchor of the first regular action.
    Q_PROPERTY(QQuickItem* erstfokus READ erstfokus WRITE setErstfokus NOTIFY anchorsChanged)
    // The anchor of the destructive action.
    Q_PROPERTY(QQuickItem* destruktiv READ destruktiv WRITE setDestruktiv NOTIFY anchorsChanged)

public:
    explicit DialogAutoFokus(QQuickItem* parent = nullptr);

    QQuickItem* erstfokus() const { return m_erstfokus; }
    void setErstfokus(QQuickItem* anchor);
    QQuickItem* destruktiv() const { return m_destruktiv; }
    void setDestruktiv(QQuickItem* anchor);

    // The item the first focus goes to now, or null when the focus stays where it is.
    QQuickItem* firstFocusTarget() const;
    // The item inside that asked for the focus (`focus: true` down its focus scopes), or null.
    QQuickItem* askedForFocus() const;

Q_SIGNALS:
    void anchorsChanged();
    // After the first focus was placed (or left where it was).
    void firstFocusSettled();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awaitFirstFrame();
    // False when there is nothing to focus yet.
    bool placeFirstFocus(bool settleWithoutTarget);

    QPointer<QQuickItem> m_erstfokus;
    QPointer<QQuickItem> m_destruktiv;
    bool m_placed = false;
    QMetaObject::Connection m_frameConnection;
    // The window the Enter keys are watched in, and the item that had the focus when the last one
    // came (a field may move the focus on before the key reaches the dialog).
    QPointer<QQuickWindow> m_watchedWindow;
    QPointer<QQuickItem> m_enterFrom;
};

// The first item below `root`, in reading order, that takes the focus by the tab key.
QQuickItem* firstTabStopIn(QQuickItem* root);
// The last one-line text field below `root`, in reading order, that can be typed in; or null.
QQuickItem* lastTextFieldIn(QQuickItem* root);

}  // namespace sorvantik
