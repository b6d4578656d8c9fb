#pragma once

#include "app/core/auth/navigator.h"
#include "app/core/router/frame_scheduler.h"
#include "app/core/router/page_stack.h"
#include "app/core/router/redirect.h"
#include "app/core/router/route_args.h"
#include "app/core/router/route_page.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class DatabaseHealth;

// The one router of the process: its stacks of pages, the redirect before every navigation and
// the pages modules register for their routes. Top-level routes replace the work-area shell;
// "/dashboard" and its children stack inside the shell's own stack.
class Router final : public QObject, public INavigator
{
    Q_OBJECT

public:
    static constexpr int kRedirectLimit = 5;

    Router(std::function<RedirectInputs()> inputs, std::shared_ptr<IFrameScheduler> frames, QObject* parent = nullptr);
    // Every push still waiting for its page ends with none.
    ~Router() override;

    // Runs the redirect for the current location again whenever the fault changes.
    void followHealth(const DatabaseHealth* health);
    // The component a module shows for one screen of the route table, or for one work area of
    // the main navigation.
    void registerPage(const QString& screen, const QUrl& component);
    // The component registered for the screen, or none.
    std::optional<QUrl> registeredPage(const QString& screen) const;

    // The platform's start location; its default "/" starts at "/login".
    void start(const QString& platformLocation = QStringLiteral("/"));

    void go(const QString& location) override { go(location, std::nullopt); }
    // Replaces the stacks with the pages the (redirected) location matches.
    void go(const QString& location, std::optional<RouteExtra> extra);
    // Stacks the (redirected) location's page on the current one; ends with the result the page
    // is popped with, or none when it leaves otherwise or the redirect refuses the navigation.
    QCoro::Task<std::optional<QVariant>> push(QString location, std::optional<RouteExtra> extra = std::nullopt);
    // Stacks a page that has no route on the innermost stack; `properties` are set on the
    // component's root as it is made.
    QCoro::Task<std::optional<QVariant>> pushPage(QUrl component, QVariantMap properties = {});
    void pop(std::optional<QVariant> result = std::nullopt);
    bool canPop() const;

    PageStack* topStack() { return &m_top; }
    // The innermost stack: the shell's while the shell is on top.
    PageStack* leafStack() const;
    // The page shown now, or null before the start.
    RoutePage* leaf() const;
    // The location of the innermost page that has one.
    QString location() const;

    std::shared_ptr<const ResumeTarget> currentResumeTarget() const override;

    // Runs the redirect for the current location; navigates when it says so.
    void refresh();

    // A page for the location, owned by `owner`; the resume resolver shows its screen in one.
    RoutePage* pageFor(const QString& location, std::optional<RouteExtra> extra, QObject* owner);
    // The loading page's way out: after the frame, while the page is still mounted, "/dashboard".
    // A page-less page reached that way stays and is logged once.
    void leaveAfterFrame(RoutePage* page);

Q_SIGNALS:
    void navigated();

private:
    std::optional<QString> redirected(const QString& location) const;
    RoutePage* makePage(const QString& location, const RouteDef* route, std::optional<RouteExtra> extra,
                        QObject* owner);
    RoutePage* makeShell(QList<RoutePage*> pages);
    RoutePage* shellOnTop() const;

    std::function<RedirectInputs()> m_inputs;
    std::shared_ptr<IFrameScheduler> m_frames;
    QHash<QString, QUrl> m_pages;
    PageStack m_top;
    bool m_leaving = false;
    bool m_stuckLogged = false;
};

// The resume target of what the router shows now, or none.
std::shared_ptr<const ResumeTarget> resumeTargetOf(const Router& router);

}  // namespace sorvantik
