#pragma once

#include "app/core/router/route_args.h"
#include "app/core/router/route_table.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class PageStack;
class Router;

// Settles once with the result a page was popped with (none when it went otherwise).
class PopPromise final : public QObject
{
    Q_OBJECT

public:
    bool isSettled() const { return m_settled; }
    const std::optional<QVariant>& result() const { return m_result; }
    void settle(std::optional<QVariant> result);

Q_SIGNALS:
    void settled();

private:
    bool m_settled = false;
    std::optional<QVariant> m_result;
};

// One page of a router stack: the component it shows, the location and typed extra it was opened
// with (a view-model reads them in C++ through RoutePage::of), and for the shell its own stack.
class RoutePage : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("app/core/router/page_stack.h")
    QML_ELEMENT
    QML_UNCREATABLE("Seiten legt der Router an")
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(QVariantMap properties READ properties CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(bool loading READ loading CONSTANT)
    Q_PROPERTY(sorvantik::PageStack* childStack READ childStack CONSTANT)

public:
    // screen: a registered component; loading: the loading page; resolver: the resume resolver;
    // shell: the work-area frame with its own stack.
    enum class Kind { screen, loading, resolver, shell };

    RoutePage(Router* router, Kind kind, QString location, const RouteDef* route, std::optional<RouteExtra> extra,
              QUrl source, QObject* parent);

    Kind kind() const { return m_kind; }
    QUrl source() const { return m_source; }
    // Set on the component's root as it is made (a page pushed without a route).
    QVariantMap properties() const { return m_properties; }
    void setProperties(QVariantMap properties) { m_properties = std::move(properties); }
    // Empty for a page pushed without a route.
    const QString& location() const { return m_location; }
    const RouteDef* route() const { return m_route; }
    const std::optional<RouteExtra>& extra() const { return m_extra; }
    bool loading() const { return m_kind == Kind::loading; }
    PageStack* childStack() const { return m_childStack; }
    Router* router() const { return m_router; }

    // The query parameter "reason" of the location, or none.
    std::optional<QString> reason() const;
    MainTab initialTab() const { return initialTabFor(m_extra); }

    // Mounted: in a stack (or shown by a page that is).
    bool isActive() const { return m_active; }
    // Leaves its stack: it and every page it holds are no longer mounted; a waiting push ends
    // with `result`.
    void deactivate(std::optional<QVariant> result = std::nullopt);
    void setPopPromise(std::shared_ptr<PopPromise> promise) { m_popPromise = std::move(promise); }

    // A page that left its stack goes once no view shows it any more (a leaving page stays
    // visible through its exit transition).
    void release();
    void addHost() { ++m_hosts; }
    void removeHost();

    // The page of the nearest page host among the object's parents, or null.
    static RoutePage* of(QObject* object);

private:
    Router* m_router;  // owns the stacks, and so outlives every page
    Kind m_kind;
    QString m_location;
    const RouteDef* m_route;
    std::optional<RouteExtra> m_extra;
    QUrl m_source;
    QVariantMap m_properties;
    PageStack* m_childStack = nullptr;
    bool m_active = true;
    bool m_released = false;
    int m_hosts = 0;
    std::shared_ptr<PopPromise> m_popPromise;
};

// The item a stack view puts each page in; the page's QML finds its RoutePage through it.
class RoutePageHost : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvantik::RoutePage* page READ page WRITE setPage NOTIFY pageChanged)

public:
    // A focus scope: the focus its page asked for while it was made (hidden, below the view) is
    // kept, and comes back whenever the view gives the host the focus.
    explicit RoutePageHost(QQuickItem* parent = nullptr);
    ~RoutePageHost() override;

    RoutePage* page() const { return m_page; }
    void setPage(RoutePage* page);

Q_SIGNALS:
    void pageChanged();

private:
    QPointer<RoutePage> m_page;
};

// For QML that needs its page (the shell's stack view): the page of the nearest host.
class RoutePageLink : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(sorvantik::RoutePage* page READ page NOTIFY pageChanged)

public:
    using QObject::QObject;

    RoutePage* page() const { return m_page; }
    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void pageChanged();

private:
    QPointer<RoutePage> m_page;
};

}  // namespace sorvantik
