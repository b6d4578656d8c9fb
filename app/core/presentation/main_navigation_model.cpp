/*
 * Turns three things watched in the root container, the router, the app lifecycle and the open
 * session, into the state the main screen binds to. A new session goes through followSession,
 * which drops the old status, listens to the new one and renews the resume listener. A status then
 * goes through statusChanged, which stores it, signals the change and hands real changes to react
 * for a toast, notice or prompt. The boot service is looked up anew at each use through
 * bootService, where null means the step is skipped. The first tab needs both a router and a
 * completed component, whichever comes last.
 */
#include "app/core/presentation/main_navigation_model.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/presentation/app_shell_layout.h"
#include "app/core/presentation/presentation_providers.h"
#include "app/core/presentation/work_areas.h"
#include "app/core/providers/core_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/services/bootstrap/foreground_resume.h"
#include "app/core/teardown/teardown_providers.h"
#include "app/core/theme/material_icon.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>
#include <QVariantMap>

namespace sorvantik {

namespace {

// Holds the service weakly, so a notice still waiting for its acknowledgement does not keep a
// closed session's service alive. Once locked, the service stays alive across the await; if it is
// gone, the task simply completes. Both parameters are taken by value because a coroutine may
// outlive its caller's variables.
QCoro::Task<void> acknowledgeWith(std::weak_ptr<AppBootstrapService> service, QString label)
{
    if (auto live = service.lock()) {
        auto acknowledging = live->acknowledgeRollover(label);
        co_await std::move(acknowledging);
    }
}

}  // namespace

const QString MainNavigationModel::kRolloverFailure = QStringLiteral(
    "Der automatische Schuljahreswechsel ist fehlgeschlagen – du kannst das Jahr oben rechts selbst umstellen.");

MainNavigationModel::MainNavigationModel(QObject* parent)
    : RootScopedViewModel(parent)
{
    // A replaced router may know other pages, so the destinations are announced again.
    // chooseInitialTab then acts only if no tab is selected yet.
    watch(routerProvider, [this](const std::shared_ptr<Router>& router) {
        m_router = router;
        Q_EMIT destinationsChanged();
        chooseInitialTab();
    });
    watch(appLifecycleProvider, [this](const std::shared_ptr<AppLifecycle>& lifecycle) {
        m_lifecycle = lifecycle;
        followLifecycle();
    });
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>& session) { followSession(session); });
}

void MainNavigationModel::componentComplete()
{
    // The base comes first because it settles the scope on the outermost one, and container()
    // below depends on that.
    RootScopedViewModel::componentComplete();
    m_completed = true;
    chooseInitialTab();
    Container* root = container();
    if (root == nullptr) {
        return;
    }
    try {
        // The boot service is looked up when the callback runs, not when it is queued, so a
        // session opened or closed in between is respected.
        root->read(frameSchedulerProvider)->afterFrame(this, [this] {
            if (auto service = bootService()) {
                service->start();
            }
        });
    } catch (...) {
        AppLogger::error(QStringLiteral("Hauptnavigation: Der Start nach dem ersten Bild ließ sich nicht vormerken"),
                         LogArea::ui, std::current_exception());
    }
}

void MainNavigationModel::setInWindow(bool inWindow)
{
    if (inWindow != m_inWindow) {
        m_inWindow = inWindow;
        Q_EMIT bootChanged();
    }
}

void MainNavigationModel::chooseInitialTab()
{
    // A selection of 0 or more is kept, so a router arriving later does not throw the user back to
    // the first tab.
    if (!m_completed || !m_router || m_selected >= 0) {
        return;
    }
    const RoutePage* page = RoutePage::of(this);
    int index = tabIndex(page ? page->initialTab() : MainTab::timetable);
    if (!registered(index)) {
        // The preferred tab has no page, so the first registered one is taken. With only index 2
        // registered and 0 preferred, the loop passes 0 and 1 and settles on 2. With none
        // registered the index stays -1, which equals m_selected, and no signal is sent.
        index = -1;
        for (int i = 0; i < static_cast<int>(workAreas().size()); ++i) {
            if (registered(i)) {
                index = i;
                break;
            }
        }
    }
    if (index != m_selected) {
        m_selected = index;
        Q_EMIT selectionChanged();
    }
}

bool MainNavigationModel::registered(int index) const
{
    // The range is checked before workAreas() is indexed, so callers may pass -1 or any number
    // from QML.
    return m_router && index >= 0 && index < static_cast<int>(workAreas().size())
           && m_router->registeredPage(workAreas()[index].screen).has_value();
}

QVariantList MainNavigationModel::destinations() const
{
    QVariantList list;
    for (int i = 0; i < static_cast<int>(workAreas().size()); ++i) {
        if (registered(i)) {
            const WorkArea& area = workAreas()[i];
            // The index is the position among all work areas, not in this list: if only the third
            // area is registered, the single entry carries 2, which is what select expects.
            list.append(QVariantMap{{QStringLiteral("index"), i},
                                    {QStringLiteral("label"), area.label},
                                    {QStringLiteral("glyph"), iconText(area.icon)}});
        }
    }
    return list;
}

QUrl MainNavigationModel::selectedPage() const
{
    // The check also covers the dereference of the optional page, and gives an empty URL while
    // m_selected is -1.
    return registered(m_selected) ? *m_router->registeredPage(workAreas()[m_selected].screen) : QUrl();
}

void MainNavigationModel::select(int index)
{
    if (index == m_selected || !registered(index)) {
        return;
    }
    m_selected = index;
    Q_EMIT selectionChanged();
}

void MainNavigationModel::setWindowWidth(qreal width)
{
    // The comparison is relative, so the initial 0 matches only 0 and the first real width is
    // taken.
    if (qFuzzyCompare(width, m_windowWidth)) {
        return;
    }
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

bool MainNavigationModel::compact() const
{
    return AppShellLayout::compact(m_windowWidth);
}

QString MainNavigationModel::bootLine() const
{
    // This case is asked first and without m_status, because followSession has already emptied the
    // status when the session closed for the swap.
    if (!m_session && restoreRunning()) {
        return QStringLiteral("Backup wird eingespielt …");
    }
    if (m_status && m_status->phase == BootPhase::restoring) {
        return QStringLiteral("Cloud-Backup wird geladen…");
    }
    return QStringLiteral("Tresor wird entsperrt…");
}

QString MainNavigationModel::bootDetail() const
{
    return m_status && m_status->phase == BootPhase::restoring ? QStringLiteral("Deine Daten werden wiederhergestellt.")
                                                               : QString();
}

bool MainNavigationModel::restoreRunning() const
{
    Container* root = container();
    try {
        return root != nullptr && root->read(sessionCloserProvider)->restoreRunning();
    } catch (...) {
        // Without a session controller there is no restore.
        return false;
    }
}

std::shared_ptr<AppBootstrapService> MainNavigationModel::bootService() const
{
    // A disposed container counts as no session, since m_session can still point to one until the
    // watch reports the change.
    if (m_session == nullptr || m_session->isDisposed()) {
        return nullptr;
    }
    try {
        return m_session->read(appBootstrapServiceProvider);
    } catch (...) {
        AppLogger::error(QStringLiteral("Hauptnavigation: Der Boot-Dienst der Sitzung fehlt"), LogArea::bootstrap,
                         std::current_exception());
        return nullptr;
    }
}

void MainNavigationModel::followLifecycle()
{
    // The listener goes with the screen and with the session it resumes.
    m_resume = Subscription();
    if (m_lifecycle) {
        if (auto service = bootService()) {
            m_resume = resumeOnEveryReturn(*m_lifecycle, service);
        }
    }
}

void MainNavigationModel::followSession(const std::shared_ptr<Container>& session)
{
    // The same session is listened to again only if its subscription is no longer active; a
    // repeated null needs nothing.
    if (session == m_session && (m_bootStatus.isActive() || session == nullptr)) {
        return;
    }
    m_session = session;
    // Without this, the new session's first status would be compared with the old session's last
    // one and could raise a notice or toast.
    m_status.reset();
    m_bootStatus = Subscription();
    if (session != nullptr && !session->isDisposed()) {
        m_bootStatus = session->listen(
            bootStatusProvider, [this](const BootStatus*, const BootStatus& status) { statusChanged(status); }, {},
            true);
    }
    // This follows the change of m_session, because followLifecycle takes the service to resume
    // from there.
    followLifecycle();
    Q_EMIT bootChanged();
}

void MainNavigationModel::statusChanged(const BootStatus& status)
{
    // The new status is stored before the signal, so whoever reads the properties in response sees
    // the new phase.
    const std::optional<BootStatus> previous = std::exchange(m_status, status);
    Q_EMIT bootChanged();
    // The first value is where this screen starts; only changes from there call for a reaction.
    if (previous) {
        react(*previous, status);
    }
}

void MainNavigationModel::react(const BootStatus& previous, const BootStatus& next)
{
    // Labels are compared, so another field changing while the notice stands does not show it
    // twice; a different label does.
    if (next.rolloverNotice && next.rolloverNotice != previous.rolloverNotice) {
        detach(showRolloverNotice(*next.rolloverNotice), LogArea::schoolYear,
               QStringLiteral("Hinweis zum neuen Schuljahr"));
    }
    if (next.rolloverFehlgeschlagen && !previous.rolloverFehlgeschlagen) {
        try {
            container()->read(toastSinkProvider)->showError(kRolloverFailure);
        } catch (...) {
            AppLogger::error(
                QStringLiteral("Hauptnavigation: Der Hinweis zum Schuljahreswechsel ließ sich nicht zeigen"),
                LogArea::ui, std::current_exception());
        }
        if (m_session != nullptr && !m_session->isDisposed()) {
            // Clearing the flag makes a later failure a change from false to true again. The
            // clearing itself is a change to false and raises no second toast.
            m_session->notifier(bootStatusProvider)->clearRolloverFailure();
        }
    }
    // A retention step waits behind a rollover notice until that is acknowledged.
    if (next.retention && !m_retentionRunning && !next.rolloverNotice) {
        const auto service = bootService();
        if (!service) {
            return;
        }
        // Set before the clearing, because that changes the boot status and can lead back into
        // react while the prompt is still being set up.
        m_retentionRunning = true;
        service->clearRetentionAction();
        detach(runRetention(*next.retention), LogArea::retention, QStringLiteral("Aufbewahrungs-Hinweis"));
    }
}

QCoro::Task<void> MainNavigationModel::showRolloverNotice(QString label)
{
    // The dialog may outlive this screen, so the promotion callback checks this pointer before it
    // touches the model.
    const QPointer<MainNavigationModel> self(this);
    std::shared_ptr<IRolloverNoticePort> port;
    try {
        port = m_session->read(rolloverNoticePortProvider);
    } catch (...) {
        AppLogger::warn(QStringLiteral("Hinweis zum neuen Schuljahr ") + label + QStringLiteral(" entfällt"),
                        LogArea::schoolYear, std::current_exception());
        co_return;
    }
    const std::weak_ptr<AppBootstrapService> service = bootService();
    std::function<QCoro::Task<void>()> acknowledge = [service, label] { return acknowledgeWith(service, label); };
    std::function<void()> promote = [self] {
        // Going through select means that a classes tab without a page leaves the selection as it
        // is.
        if (self) {
            self->select(tabIndex(MainTab::classes));
        }
    };
    auto showing = port->runRolloverNotice(this, acknowledge, label, promote);
    co_await std::move(showing);
}

QCoro::Task<void> MainNavigationModel::runRetention(RetentionAction action)
{
    const QPointer<MainNavigationModel> self(this);
    try {
        const auto port = m_session->read(retentionActionPortProvider);
        auto prompting = port->handleRetentionAction(this, action);
        // The port is held in the coroutine's frame, so it lives until the prompt ends even if the
        // session closes meanwhile.
        co_await std::move(prompting);
    } catch (...) {
        AppLogger::warn(QStringLiteral("Aufbewahrungs-Hinweis entfällt"), LogArea::retention, std::current_exception());
    }
    // The screen can be destroyed during the await. The flag is released after a failure too;
    // otherwise one failed prompt would block the later ones.
    if (self) {
        self->m_retentionRunning = false;
    }
}

}  // namespace sorvantik
