#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

class FocusHighlight;

// Tells whether the keyboard ring of an item shows: the caller's `focusItem`, or, without one,
// this item itself (which the caller then makes focusable). It never deletes an item it was given.
class KeyboardFocusBuilder : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* focusItem READ focusItem WRITE setFocusItem NOTIFY focusItemChanged)
    Q_PROPERTY(QQuickItem* watched READ watched NOTIFY watchedChanged)
    Q_PROPERTY(bool ringVisible READ ringVisible NOTIFY ringVisibleChanged)

public:
    explicit KeyboardFocusBuilder(QQuickItem* parent = nullptr);

    QQuickItem* focusItem() const { return m_focusItem; }
    void setFocusItem(QQuickItem* item);
    QQuickItem* watched() const;
    bool ringVisible() const { return m_ringVisible; }

    void componentComplete() override;

Q_SIGNALS:
    void focusItemChanged();
    void watchedChanged();
    void ringVisibleChanged();

private:
    void attach();
    void update();

    QPointer<QQuickItem> m_focusItem;
    QPointer<FocusHighlight> m_highlight;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_goneConnection;
    bool m_ringVisible = false;
};

}  // namespace sorvantik
