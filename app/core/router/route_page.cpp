/*
 * Keeps router pages alive as long as needed and ends the pushes waiting on them. A page leaves
 * its stack in two steps: deactivate unmounts it with its nested pages and settles its promise,
 * then release lets it be deleted once its last host lets go. PageStack changes its list and emits
 * its signals before either step. Hosts also let objects in the page's QML find their RoutePage.
 */
#include "app/core/router/route_page.h"

#include "app/core/router/page_stack.h"

#include <QUrlQuery>

#include <utility>

namespace sorvantik {

void PopPromise::settle(std::optional<QVariant> result)
{
    if (m_settled) {
        return;
    }
    m_settled = true;
    m_result = std::move(result);
    Q_EMIT settled();
}

RoutePage::RoutePage(Router* router, Kind kind, QString location, const RouteDef* route,
                     std::optional<RouteExtra> extra, QUrl source, QObject* parent)
    : QObject(parent)
    , m_router(router)
    , m_kind(kind)
    , m_location(std::move(location))
    , m_route(route)
    , m_extra(std::move(extra))
    , m_source(std::move(source))
{
    if (kind == Kind::shell) {
        m_childStack = new PageStack(this);
    }
}

std::optional<QString> RoutePage::reason() const
{
    const auto query = m_location.indexOf(u'?');
    if (query < 0) {
        return std::nullopt;
    }
    const QUrlQuery items(m_location.mid(query + 1));
    if (!items.hasQueryItem(QStringLiteral("reason"))) {
        return std::nullopt;
    }
    return items.queryItemValue(QStringLiteral("reason"), QUrl::FullyDecoded);
}

void RoutePage::deactivate(std::optional<QVariant> result)
{
    if (!m_active) {
        return;
    }
    // The flag drops before any promise settles, so a navigation started by a resumed push finds
    // the page inactive and a second call does nothing.
    m_active = false;
    // The search is recursive and covers the pages in a shell's stack; they settle without a
    // result, before this page's own promise.
    for (RoutePage* child : findChildren<RoutePage*>()) {
        child->deactivate();
    }
    if (m_popPromise) {
        m_popPromise->settle(std::move(result));
    }
}

void RoutePage::release()
{
    m_released = true;
    // With hosts left, deletion waits for removeHost to bring the count to 0.
    if (m_hosts == 0) {
        deleteLater();
    }
}

void RoutePage::removeHost()
{
    if (--m_hosts == 0 && m_released) {
        deleteLater();
    }
}

RoutePage* RoutePage::of(QObject* object)
{
    while (object != nullptr) {
        if (auto* host = qobject_cast<RoutePageHost*>(object)) {
            return host->page();
        }
        // The visual parent goes first, since an item's QObject parent may lie outside the host;
        // other objects have just the QObject parent.
        auto* item = qobject_cast<QQuickItem*>(object);
        object = item && item->parentItem() ? item->parentItem() : object->parent();
    }
    return nullptr;
}

RoutePageHost::RoutePageHost(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
}

RoutePageHost::~RoutePageHost()
{
    if (m_page) {
        m_page->removeHost();
    }
}

void RoutePageHost::setPage(RoutePage* page)
{
    if (page == m_page) {
        return;
    }
    if (m_page) {
        m_page->removeHost();
    }
    m_page = page;
    if (m_page) {
        m_page->addHost();
    }
    Q_EMIT pageChanged();
}

void RoutePageLink::componentComplete()
{
    RoutePage* found = RoutePage::of(parent());
    if (found != m_page) {
        m_page = found;
        Q_EMIT pageChanged();
    }
}

RoutePage* PageStack::at(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

void PageStack::replace(QList<RoutePage*> pages)
{
    const QList<RoutePage*> old = std::exchange(m_pages, std::move(pages));
    // The view follows first: a push waiting on a leaving page may navigate again when it ends.
    Q_EMIT replaced();
    Q_EMIT changed();
    for (RoutePage* page : old) {
        page->deactivate();
        page->release();
    }
}

void PageStack::push(RoutePage* page)
{
    m_pages.append(page);
    Q_EMIT pushed();
    Q_EMIT changed();
}

void PageStack::popTo(int depth, std::optional<QVariant> result)
{
    if (depth < 0 || depth >= m_pages.size()) {
        return;
    }
    const QList<RoutePage*> leaving = m_pages.mid(depth);
    m_pages.resize(depth);
    Q_EMIT poppedTo(depth);
    Q_EMIT changed();
    // From the top down: with three pages and depth 1, the page at index 2 gets the result and the
    // one at index 1 ends without.
    for (qsizetype i = leaving.size() - 1; i >= 0; --i) {
        leaving[i]->deactivate(i == leaving.size() - 1 ? result : std::nullopt);
        leaving[i]->release();
    }
}

}  // namespace sorvantik
