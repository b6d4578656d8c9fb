/*
 * Tells an attached item how much width it may lay out for and signals when that changes. follow()
 * walks up from the item to find the ContentWidth panel and the window that apply, and moves the
 * size connections over to them. Size changes then go to measure(), which stores the numbers the
 * property getters compute from and emits changed() only for a real difference. A new parent or
 * window of the item starts the walk again.
 */
#include "app/core/utils/content_width.h"

#include <QQuickWindow>

namespace sorvantik {

ResponsiveAttached::ResponsiveAttached(QObject* attachee)
    : QObject(attachee)
    , m_item(qobject_cast<QQuickItem*>(attachee))
{
    if (m_item) {
        connect(m_item, &QQuickItem::parentChanged, this, &ResponsiveAttached::follow);
        connect(m_item, &QQuickItem::windowChanged, this, &ResponsiveAttached::follow);
    }
    follow();
}

namespace {

// The parent item, else the owner: a page made out of the window (in an Offstage) is laid out for
// the place it goes to.
QObject* ownerOf(QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    return item != nullptr && item->parentItem() != nullptr ? item->parentItem() : object->parent();
}

}  // namespace

void ResponsiveAttached::follow()
{
    QQuickItem* provider = nullptr;
    QQuickWindow* window = m_item ? m_item->window() : nullptr;
    // An item without a window takes the first one met on the way up; the walk ends at the nearest
    // panel.
    for (QObject* owner = m_item ? ownerOf(m_item) : nullptr; owner != nullptr; owner = ownerOf(owner)) {
        if (auto* item = qobject_cast<QQuickItem*>(owner); item != nullptr && window == nullptr) {
            window = item->window();
        }
        if (auto* panel = qobject_cast<ContentWidth*>(owner)) {
            provider = panel;
            break;
        }
    }
    if (provider != m_provider) {
        // Without this the former panel would go on triggering measure() after the item moved
        // away.
        disconnect(m_providerConnection);
        m_provider = provider;
        if (provider) {
            m_providerConnection = connect(provider, &QQuickItem::widthChanged, this, &ResponsiveAttached::measure);
        }
    }
    if (window != m_followedWindow) {
        for (const auto& connection : m_windowConnections) {
            disconnect(connection);
        }
        m_windowConnections.clear();
        m_followedWindow = window;
        if (window) {
            m_windowConnections.append(connect(window, &QWindow::widthChanged, this, &ResponsiveAttached::measure));
            m_windowConnections.append(connect(window, &QWindow::heightChanged, this, &ResponsiveAttached::measure));
        }
    }
    measure();
}

void ResponsiveAttached::measure()
{
    const QSizeF window = m_followedWindow ? QSizeF(m_followedWindow->width(), m_followedWindow->height()) : QSizeF();
    const qreal width = m_provider ? m_provider->width() : window.width();
    // The height counts too, since isPhone and density depend on it even when the width stays the
    // same.
    if (width == m_contentWidth && window == m_window) {
        return;
    }
    m_contentWidth = width;
    m_window = window;
    Q_EMIT changed();
}

QRectF ResponsiveAttached::shareAnchor() const
{
    QRectF rect;
    if (m_item && m_item->window()) {
        rect = QRectF(m_item->mapToScene(QPointF(0, 0)), QSizeF(m_item->width(), m_item->height()));
    }
    return shareAnchorRect(rect, m_window);
}

}  // namespace sorvantik
