/*
 * Turns locations into stacks of pages. go and push first run the location through the redirects,
 * then match the route, let makePage choose the page's kind and put it on a stack; go rebuilds
 * from the ground, push adds on top and waits for the page to leave. Two levels share the work:
 * m_top holds top-level pages and shells, and a shell's own stack holds the pages inside the work
 * area. Pages that cannot be shown as asked become loading pages, which leaveAfterFrame sends to
 * the dashboard a frame later.
 */
#include "app/core/router/router.h"

#include "app/core/database/database_health.h"
#include "app/core/router/resume_targets.h"
#include "packages/observability/app_logger.h"

#include <QCoroSignal>

namespace sorvantik {

namespace {

const QString kDashboard = QStringLiteral("/dashboard");

QUrl routerComponent(const char* file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Router/") + QLatin1String(file));
}

// An argument of another route's type counts as missing, so makePage shows the loading page
// instead of a screen that would read the wrong type.
bool carriesArgument(const RouteExtra& extra, RouteArgument argument)
{
    switch (argument) {
    case RouteArgument::none:
        return false;
    case RouteArgument::classDetails:
        return std::holds_alternative<ClassDetailsArgs>(extra);
    case RouteArgument::quickGrading:
        return std::holds_alternative<QuickGradingArgs>(extra);
    case RouteArgument::quickAssessmentGrading:
        return std::holds_alternative<QuickAssessmentGradingArgs>(extra);
    case RouteArgument::studentDetails:
        return std::holds_alternative<StudentDetailsArgs>(extra);
    case RouteArgument::seatingPlan:
        return std::holds_alternative<SeatingPlanArgs>(extra);
    }
    return false;
}

QCoro::Task<std::optional<QVariant>> awaitPop(std::shared_ptr<PopPromise> promise)
{
    // The page may have been popped before the wait starts; its signal would then not come again
    // and the caller would wait forever. The shared pointer keeps the promise alive after its page
    // is deleted.
    if (!promise->isSettled()) {
        co_await qCoro(promise.get(), &PopPromise::settled);
    }
    co_return promise->result();
}

}  // namespace

Router::Router(std::function<RedirectInputs()> inputs, std::shared_ptr<IFrameScheduler> frames, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_frames(std::move(frames))
{
}

Router::~Router()
{
    // The pages go with their stacks and never leave them: without this, each push still waiting for
    // its page would keep its coroutine (and its caller's) for the rest of the process.
    for (RoutePage* page : m_top.pages()) {
        page->deactivate();
    }
}

void Router::followHealth(const DatabaseHealth* health)
{
    connect(health, &DatabaseHealth::faultChanged, this, &Router::refresh);
}

void Router::registerPage(const QString& screen, const QUrl& component)
{
    m_pages.insert(screen, component);
}

std::optional<QUrl> Router::registeredPage(const QString& screen) const
{
    const auto found = m_pages.constFind(screen);
    return found != m_pages.constEnd() ? std::optional<QUrl>(*found) : std::nullopt;
}

void Router::start(const QString& platformLocation)
{
    go(platformLocation.isEmpty() || platformLocation == u'/' ? QStringLiteral("/login") : platformLocation);
}

std::optional<QString> Router::redirected(const QString& location) const
{
    QString current = location;
    // The inputs are read anew for each step. kRedirectLimit redirects are followed; one more
    // gives none and the caller leaves the stacks untouched, which ends a circle such as A to B to
    // A.
    for (int redirects = 0;; ++redirects) {
        const std::optional<QString> next = resolveRedirect(m_inputs(), current);
        if (!next || *next == current) {
            return current;
        }
        if (redirects == kRedirectLimit) {
            AppLogger::warn(QStringLiteral("Router: mehr als %1 Umleitungen für %2 – die Navigation unterbleibt")
                                .arg(kRedirectLimit)
                                .arg(location),
                            LogArea::ui);
            return std::nullopt;
        }
        current = *next;
    }
}

RoutePage* Router::makePage(const QString& location, const RouteDef* route, std::optional<RouteExtra> extra,
                            QObject* owner)
{
    using Kind = RoutePage::Kind;
    const auto registered = route ? m_pages.constFind(route->screen) : m_pages.constEnd();
    Kind kind = registered != m_pages.constEnd() ? Kind::screen : Kind::loading;
    // A resume target is resolved first, even if the screen is not registered; pageFor then yields
    // a loading page. The dashboard takes no argument and keeps its own screen, whatever extra it
    // carries.
    if (route && route->argument != RouteArgument::none) {
        if (resumeTargetIn(extra)) {
            kind = Kind::resolver;
        } else if (!extra || !carriesArgument(*extra, route->argument)) {
            kind = Kind::loading;
        }
    }
    QUrl source = kind == Kind::screen     ? *registered
                  : kind == Kind::resolver ? routerComponent("ResumeResolver.qml")
                                           : routerComponent("LoadingPage.qml");
    auto* page = new RoutePage(this, kind, location, route, std::move(extra), std::move(source), owner);
    if (kind == Kind::loading) {
        leaveAfterFrame(page);
    }
    return page;
}

RoutePage* Router::pageFor(const QString& location, std::optional<RouteExtra> extra, QObject* owner)
{
    return makePage(location, matchRoute(pathOf(location)), std::move(extra), owner);
}

RoutePage* Router::makeShell(QList<RoutePage*> pages)
{
    const auto registered = m_pages.constFind(shellRoute().screen);
    // Until the work-area frame registers, the shell's stack stands alone.
    QUrl source = registered != m_pages.constEnd() ? *registered : routerComponent("ShellStack.qml");
    auto* shell = new RoutePage(this, RoutePage::Kind::shell, QString(), &shellRoute(), std::nullopt, source, &m_top);
    // The pages were made before the shell existed; as children of its stack they are found by its
    // deactivate and deleted with it.
    for (RoutePage* page : pages) {
        page->setParent(shell->childStack());
    }
    shell->childStack()->replace(std::move(pages));
    return shell;
}

RoutePage* Router::shellOnTop() const
{
    RoutePage* top = m_top.top();
    return top && top->kind() == RoutePage::Kind::shell ? top : nullptr;
}

void Router::leaveAfterFrame(RoutePage* page)
{
    // Set while go builds the dashboard: if that too yields a loading page, asking again would
    // repeat after every frame without end. The loading page stays, with one warning per attempt.
    if (m_leaving) {
        if (!m_stuckLogged) {
            m_stuckLogged = true;
            AppLogger::warn(
                QStringLiteral("Router: keine Seite für %1 – es bleibt die Ladeseite").arg(page->location()),
                LogArea::ui);
        }
        return;
    }
    // makePage calls this before its page is on a stack, so navigating at once would be overridden
    // when the caller then places that page. The pointer and the active test drop the request if
    // the page has gone by the time the frame ends.
    m_frames->afterFrame(page, [this, page = QPointer<RoutePage>(page)] {
        if (!page || !page->isActive()) {
            return;
        }
        m_leaving = true;
        m_stuckLogged = false;
        go(kDashboard);
        m_leaving = false;
    });
}

void Router::go(const QString& location, std::optional<RouteExtra> extra)
{
    const std::optional<QString> target = redirected(location);
    if (!target) {
        return;
    }
    const RouteDef* route = matchRoute(pathOf(*target));
    // An unknown location has no route and lands here too, as a loading page that leaves for the
    // dashboard.
    if (!route || route->level == RouteLevel::topLevel) {
        m_top.replace({makePage(*target, route, std::move(extra), &m_top)});
        Q_EMIT navigated();
        return;
    }
    // A sub-route stands on the dashboard, which gets the same extra.
    RoutePage* shell = m_top.depth() > 0 && m_top.at(0)->kind() == RoutePage::Kind::shell ? m_top.at(0) : nullptr;
    QObject* owner = shell ? static_cast<QObject*>(shell->childStack()) : &m_top;
    QList<RoutePage*> pages;
    if (route->path == kDashboard) {
        pages.append(makePage(*target, route, std::move(extra), owner));
    } else {
        // The extra is copied here and moved in the next line, so the order matters. A resume
        // target in it makes the dashboard open its classes tab.
        pages.append(makePage(kDashboard, matchRoute(kDashboard), extra, owner));
        pages.append(makePage(*target, route, std::move(extra), owner));
    }
    if (shell) {
        // The frame stays; what stood above it leaves.
        m_top.popTo(1);
        shell->childStack()->replace(std::move(pages));
    } else {
        m_top.replace({makeShell(std::move(pages))});
    }
    Q_EMIT navigated();
}

QCoro::Task<std::optional<QVariant>> Router::push(QString location, std::optional<RouteExtra> extra)
{
    const std::optional<QString> target = redirected(location);
    if (!target) {
        co_return std::nullopt;
    }
    const RouteDef* route = matchRoute(pathOf(*target));
    auto promise = std::make_shared<PopPromise>();
    RoutePage* shell = shellOnTop();
    if (route && route->level == RouteLevel::shellChild && shell) {
        RoutePage* page = makePage(*target, route, std::move(extra), shell->childStack());
        // Set before the page enters the stack, because the signals of push may already lead to a
        // pop.
        page->setPopPromise(promise);
        shell->childStack()->push(page);
    } else if (route && route->level == RouteLevel::shellChild) {
        RoutePage* page = makePage(*target, route, std::move(extra), &m_top);
        RoutePage* frame = makeShell({page});
        // The promise sits on the frame: its stack holds one page, so pop removes the frame from
        // m_top and hands the result to it.
        frame->setPopPromise(promise);
        m_top.push(frame);
    } else {
        // A top-level route covers the shell.
        RoutePage* page = makePage(*target, route, std::move(extra), &m_top);
        page->setPopPromise(promise);
        m_top.push(page);
    }
    Q_EMIT navigated();
    auto popped = awaitPop(promise);
    co_return co_await popped;
}

QCoro::Task<std::optional<QVariant>> Router::pushPage(QUrl component, QVariantMap properties)
{
    // No redirect applies and the location stays empty, so location() and the resume target go on
    // naming the page below.
    PageStack* stack = leafStack();
    auto promise = std::make_shared<PopPromise>();
    auto* page = new RoutePage(this, RoutePage::Kind::screen, QString(), nullptr, std::nullopt, component, stack);
    page->setProperties(std::move(properties));
    page->setPopPromise(promise);
    stack->push(page);
    Q_EMIT navigated();
    auto popped = awaitPop(promise);
    co_return co_await popped;
}

void Router::pop(std::optional<QVariant> result)
{
    RoutePage* shell = shellOnTop();
    // An inner page closes before its shell: with two pages inside, depth 2 becomes 1; the next
    // pop takes the shell itself if m_top holds another page beneath. The last page stays.
    if (shell && shell->childStack()->depth() > 1) {
        shell->childStack()->popTo(shell->childStack()->depth() - 1, std::move(result));
    } else if (m_top.depth() > 1) {
        m_top.popTo(m_top.depth() - 1, std::move(result));
    } else {
        AppLogger::warn(QStringLiteral("Router: nichts zum Schließen auf %1").arg(location()), LogArea::ui);
        return;
    }
    Q_EMIT navigated();
}

bool Router::canPop() const
{
    const RoutePage* shell = shellOnTop();
    // The same tests as in pop, to be changed together.
    return (shell && shell->childStack()->depth() > 1) || m_top.depth() > 1;
}

PageStack* Router::leafStack() const
{
    RoutePage* shell = shellOnTop();
    return shell ? shell->childStack() : const_cast<PageStack*>(&m_top);
}

RoutePage* Router::leaf() const
{
    return leafStack()->top();
}

namespace {

// The innermost page that was opened by location.
const RoutePage* routedLeaf(const PageStack& top)
{
    for (qsizetype i = top.pages().size() - 1; i >= 0; --i) {
        const RoutePage* page = top.pages().at(i);
        if (page->kind() == RoutePage::Kind::shell) {
            // A shell whose pages all lack a location gives null, and the search goes on in the
            // pages beneath it.
            if (const RoutePage* inner = routedLeaf(*page->childStack())) {
                return inner;
            }
        } else if (!page->location().isEmpty()) {
            return page;
        }
    }
    return nullptr;
}

}  // namespace

QString Router::location() const
{
    const RoutePage* page = routedLeaf(m_top);
    return page ? page->location() : QString();
}

std::shared_ptr<const ResumeTarget> Router::currentResumeTarget() const
{
    return resumeTargetOf(*this);
}

std::shared_ptr<const ResumeTarget> resumeTargetOf(const Router& router)
{
    const RoutePage* page = routedLeaf(*const_cast<Router&>(router).topStack());
    if (page == nullptr) {
        return nullptr;
    }
    return resumeTargetFromExtra(page->extra(), pathOf(page->location()));
}

void Router::refresh()
{
    const QString current = location();
    if (current.isEmpty()) {
        return;
    }
    // Only a redirect to another location navigates, and without an extra; otherwise the stacks
    // and the pushes waiting on them stay as they are.
    const std::optional<QString> target = redirected(current);
    if (target && *target != current) {
        go(*target);
    }
}

}  // namespace sorvantik
