#pragma once

#include <QPointer>
#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

// Gives a dialog its first keyboard focus as it opens, so keys typed at once reach it: the item
// inside that asked for the focus itself, else the first element of the tab chain, or the first
// regular action when that element is the destructive action. So Enter right after opening never
// confirms a destructive action. Content with no tab stop yet gets it after the first frame.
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

private:
    void awaitFirstFrame();
    // False when there is nothing to focus yet.
    bool placeFirstFocus(bool settleWithoutTarget);

    QPointer<QQuickItem> m_erstfokus;
    QPointer<QQuickItem> m_destruktiv;
    bool m_placed = false;
    QMetaObject::Connection m_frameConnection;
};

// The first item below `root`, in reading order, that takes the focus by the tab key.
QQuickItem* firstTabStopIn(QQuickItem* root);

}  // namespace sorvantik
