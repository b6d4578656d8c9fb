#pragma once

#include "app/core/utils/responsive.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// Carries the width its content may use (its own width) down to the work screens inside it:
// they lay out for the content panel, not for the whole window.
class ContentWidth : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ContentWidth(QQuickItem* parent = nullptr)
        : QQuickItem(parent)
    {
    }
};

// What a screen asks about its space, attached to any item: `ResponsiveHelper.isMobile` and so
// on. Widths come from the nearest enclosing ContentWidth, else from the window, for an item made
// out of the window those of the place it goes to (its owner's); dependants hear only of real
// changes.
class ResponsiveAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY changed)
    Q_PROPERTY(QString contentClass READ contentClass NOTIFY changed)
    Q_PROPERTY(QString windowClass READ windowClass NOTIFY changed)
    Q_PROPERTY(qreal windowWidth READ windowWidth NOTIFY changed)
    Q_PROPERTY(bool isMobile READ isMobile NOTIFY changed)
    Q_PROPERTY(bool showMatrixView READ showMatrixView NOTIFY changed)
    Q_PROPERTY(bool isPhone READ isPhone NOTIFY changed)
    Q_PROPERTY(QString density READ density NOTIFY changed)

public:
    explicit ResponsiveAttached(QObject* attachee);

    qreal contentWidth() const { return m_contentWidth; }
    QString contentClass() const { return toString(windowSizeClassOf(m_contentWidth)); }
    QString windowClass() const { return toString(windowSizeClassOf(m_window.width())); }
    qreal windowWidth() const { return m_window.width(); }
    bool isMobile() const { return windowSizeClassOf(m_contentWidth) == WindowSizeClass::compact; }
    bool showMatrixView() const { return !isMobile(); }
    bool isPhone() const { return isPhoneWindow(m_window.width(), m_window.height()); }
    QString density() const { return toString(appDensityFor(m_window.width(), m_window.height())); }
    // Where a share or print sheet opened from this item starts, in window coordinates.
    Q_INVOKABLE QRectF shareAnchor() const;

Q_SIGNALS:
    void changed();

private:
    void follow();
    void measure();

    QPointer<QQuickItem> m_item;
    // Held as an item: while the panel is destroyed (its children hear of it) it is no ContentWidth
    // any more, and a pointer of that type to it would be a wrong cast.
    QPointer<QQuickItem> m_provider;
    QPointer<QQuickWindow> m_followedWindow;
    QMetaObject::Connection m_providerConnection;
    QList<QMetaObject::Connection> m_windowConnections;
    qreal m_contentWidth = 0;
    QSizeF m_window;
};

// The attaching type of ResponsiveAttached.
class ResponsiveHelper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ResponsiveHelper hängt nur an Elementen.")
    QML_ATTACHED(ResponsiveAttached)

public:
    static ResponsiveAttached* qmlAttachedProperties(QObject* object) { return new ResponsiveAttached(object); }
};

}  // namespace sorvantik
