/*
 * Runs a session's start and its return to the foreground as chains of QCoro coroutines. bootChain
 * awaits the boot steps and goes on to the rollover and retention checks only if they ended
 * `ready`. Side work is released to run on by itself, while everything the next step depends on is
 * awaited. The session can end during a wait, so steps test the session's life or fetch the
 * container anew before using it. Findings reach the main navigation through the boot status
 * notifier, and m_restoreSyncSucceeded carries the result of an awaited restore to the retention
 * check.
 */
#include "app/core/services/bootstrap/app_bootstrap_service.h"

#include "app/core/providers/composition_ports.h"
#include "app/core/providers/core_providers.h"
#include "app/core/access/access_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/provider_kinds.h"
#include "packages/injection/uncaught_error.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/retention/retention_plan.h"
#include "packages/sync/sync_orchestrator.h"

#include <QCoroTimer>

#include <chrono>

namespace sorvantik {

namespace {

// Keeps the object whose member coroutine runs alive until the work ends.
template<typename Owner>
QCoro::Task<void> holding([[maybe_unused]] std::shared_ptr<Owner> owner, QCoro::Task<void> work)
{
    co_await std::move(work);
}

// One turn of the event loop. The boot's steps each start work that runs on until its first wait;
// a turn between them lets the window draw, so the boot never holds one frame for all of them.
QCoro::Task<void> nextTurn()
{
    // Even a sleep of 0 ms waits for a timer, so control returns to the event loop before the
    // caller goes on.
    auto sleeping = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(sleeping);
}

}  // namespace

// Nothing is started here. The container is kept as a plain pointer, and the token taken from the
// same build tells whether that pointer may still be used.
AppBootstrapService::AppBootstrapService(Ref& ref, std::shared_ptr<SessionLife> life)
    : m_container(&ref.container())
    , m_token(ref.token())
    , m_life(std::move(life))
{
}

// The token is tested first: once it is no longer current, the short circuit keeps the container
// pointer from being dereferenced.
Container* AppBootstrapService::container() const
{
    // A step may resume inside the container's disposal (an aborted request completes there),
    // before this provider's own turn to end.
    return m_token.isCurrent() && !m_container->isDisposed() ? m_container : nullptr;
}

// Inside a coroutine the exception ends the step and reaches whoever awaits it. From bootSteps it
// arrives in initialize, where outcomeOfFailure turns it into `ended` if the session's life is
// over.
Container& AppBootstrapService::reachableContainer() const
{
    if (Container* c = container()) {
        return *c;
    }
    throw StateError(QStringLiteral("Der Boot-Dienst gehört zu einer beendeten Sitzung"));
}

std::shared_ptr<BootStatusNotifier> AppBootstrapService::status() const
{
    Container* c = container();
    return c ? c->notifier(bootStatusProvider) : nullptr;
}

// A QCoro task starts at its call, so the work has already run up to its first wait when it
// arrives here. The alive test captures the shared life rather than `this`, so it stays valid
// after the service is gone; the work must keep its own owner alive.
void AppBootstrapService::release(QCoro::Task<void> work, LogArea area, QString label)
{
    fireInSession(
        std::move(work), area, [life = m_life] { return life->alive(); }, std::move(label));
}

// The return value tells the caller whether the failure counts: true after an error entry, false
// if the session had ended. In the second case only the message is logged, at debug level, and
// callers show no failure in the status.
bool AppBootstrapService::reportUnlessEnded(const QString& message, LogArea area, std::exception_ptr error,
                                            std::optional<StackTrace> stack)
{
    if (alive()) {
        AppLogger::error(message, area, std::move(error), std::move(stack));
        return true;
    }
    AppLogger::debug(message + QStringLiteral(" (die Sitzung endete)"), area);
    return false;
}

void AppBootstrapService::start()
{
    release(bootChain(), LogArea::bootstrap, QStringLiteral("Boot-Kette"));
}

// `self` keeps the service in the coroutine's frame, because members are used after each wait and
// the released task has no other hold on the service. The outcomes `wall`, `ended` and `failed`
// all skip both checks.
QCoro::Task<void> AppBootstrapService::bootChain()
{
    auto self = shared_from_this();
    auto boot = initialize();
    const BootOutcome outcome = co_await boot;
    if (outcome != BootOutcome::ready) {
        co_return;
    }
    auto turn = nextTurn();
    co_await std::move(turn);
    if (!alive()) {
        co_return;
    }
    // On a device that already has classes, syncInBackground releases the rollover and retention
    // checks too, so each can run twice in one start and must bear repetition.
    auto rollover = checkRollover();
    co_await rollover;
    auto retentionTurn = nextTurn();
    co_await std::move(retentionTurn);
    if (!alive()) {
        co_return;
    }
    // With classes the start's synchronisation still runs in the background: no silent purge yet.
    auto retention = checkRetention(m_restoreSyncSucceeded);
    co_await retention;
}

// A failure is caught first and classified after the try block. The returned outcome, not the
// phase, tells whether the boot succeeded, since the phase becomes ready after a failure too.
QCoro::Task<BootOutcome> AppBootstrapService::initialize()
{
    auto self = shared_from_this();
    BootOutcome outcome = BootOutcome::failed;
    std::exception_ptr failure;
    try {
        auto steps = bootSteps();
        outcome = co_await steps;
    } catch (...) {
        failure = std::current_exception();
    }
    std::exception_ptr unclassified;
    if (failure) {
        // Classifying reads the database health, which can throw in its turn. That exception is
        // held back until markReady has run and is then rethrown to the awaiter.
        try {
            outcome = outcomeOfFailure(failure);
        } catch (...) {
            unclassified = std::current_exception();
        }
    }
    // Whatever happened, the main navigation must not stay on its boot screen.
    if (auto notifier = status()) {
        notifier->markReady();
    }
    if (unclassified) {
        std::rethrow_exception(unclassified);
    }
    co_return outcome;
}

// The order decides the outcome. An ended session is never examined for a database fault and
// yields `ended`; a live one yields `wall` if a fault is recorded, and otherwise `failed`.
BootOutcome AppBootstrapService::outcomeOfFailure(std::exception_ptr error)
{
    if (alive()) {
        Container* c = container();
        // The session can be alive while this service's provider has already been rebuilt. Then no
        // fault can be read, and the error counts as an ordinary failure.
        const std::optional<LocalDbFault> fault = c ? c->read(localDatabaseHealthProvider)->fault() : std::nullopt;
        // A damaged file stops at the same wall: its way out is the reset as well.
        if (fault) {
            AppLogger::error(*fault == LocalDbFault::damaged
                                 ? QStringLiteral("Lokale DB beschädigt – Boot gestoppt")
                                 : QStringLiteral("Lokale DB von anderem Schema-Stand – Boot gestoppt"),
                             LogArea::bootstrap, error);
            return BootOutcome::wall;
        }
    }
    return reportUnlessEnded(QStringLiteral("Boot fehlgeschlagen"), LogArea::bootstrap, error) ? BootOutcome::failed
                                                                                               : BootOutcome::ended;
}

// An active subscription is kept, so running initialize again does not add a second listener.
void AppBootstrapService::startColorMirror(Container& container)
{
    if (m_colorMirror.isActive()) {
        return;
    }
    Container* c = &container;
    m_colorMirror = container.listen(
        syncedThemeColorProvider,
        [c](const std::optional<quint32>*, const std::optional<quint32>& color) {
            // Without a synchronised colour the theme colour is left as it is.
            if (color) {
                c->notifier(themeColorProvider)->setColor(*color);
            }
        },
        [](std::exception_ptr error) { handleUncaughtError(std::move(error)); }, true);
}

// The order matters: cached access is loaded before anything else is awaited, and the class count
// is taken before the synchronisation, because it decides between an awaited restore and a
// background round. An exception from an awaited step leaves through initialize.
QCoro::Task<BootOutcome> AppBootstrapService::bootSteps()
{
    startColorMirror(reachableContainer());
    const auto secureStorage = reachableContainer().read(secureStorageProvider);

    const auto access = reachableContainer().read(accessEnforcementProvider);
    auto loadAccess = access->loadFromCache();
    co_await loadAccess;

    const auto classInventory = reachableContainer().read(classInventoryProvider);
    auto countClasses = classInventory->classCount();
    const int classes = co_await countClasses;

    // The refresh outlives this step, so `holding` keeps the access object until it ends. The boot
    // does not wait for it and goes on with the cached state loaded above.
    release(holding(access, access->refresh()), LogArea::bootstrap, QStringLiteral("Access-Refresh beim Boot"));
    if (classes == 0) {
        if (auto notifier = status()) {
            notifier->markRestoring();
        }
    }

    auto readToken = secureStorage->getAuthToken();
    const std::optional<QString> token = co_await readToken;
    // The session may have ended during the wait. Leaving here gives `ended` directly, before the
    // reads below could throw.
    if (!alive()) {
        co_return BootOutcome::ended;
    }

    const auto orchestrator = reachableContainer().read(syncServiceProvider);
    const auto connectivity = reachableContainer().read(syncConnectivityProvider);
    // Without a token only the channel is left out; the synchronisation further down runs either
    // way.
    if (token) {
        release(connectivity->connect(token), LogArea::sync, QStringLiteral("Sync-Kanal beim Boot"));
    }
    auto syncTurn = nextTurn();
    co_await std::move(syncTurn);
    if (!alive()) {
        co_return BootOutcome::ended;
    }

    if (classes > 0) {
        release(syncInBackground(orchestrator), LogArea::sync, QStringLiteral("Hintergrund-Start-Sync"));
    } else {
        auto restore = orchestrator->performSync();
        co_await restore;
        // Read directly after the round, before the next wait, so that the status still belongs to
        // this restore. On the other branch the field is not set and keeps its initial false.
        m_restoreSyncSucceeded = lastSyncSucceeded();
        auto countAgain = classInventory->classCount();
        const int restored = co_await countAgain;
        // An empty restore is only logged. With 0 classes before and 0 after it, the boot still
        // goes on and can end `ready`.
        if (restored <= 0) {
            AppLogger::warn(QStringLiteral("Cloud-Restore brachte keine Daten – leeres Konto ODER Sync fehlgeschlagen "
                                           "(s. SyncOrchestrator-Status davor)"),
                            LogArea::sync);
        } else {
            AppLogger::debug(QStringLiteral("Cloud-Restore: %1 Klasse(n) geladen").arg(restored), LogArea::sync);
        }
    }
    if (!alive()) {
        co_return BootOutcome::ended;
    }

    auto weekTurn = nextTurn();
    co_await std::move(weekTurn);
    if (!alive()) {
        co_return BootOutcome::ended;
    }
    release(weekSync(), LogArea::webuntis, QStringLiteral("Wochen-Stundenplan-Abgleich beim Boot"));
    auto holidayTurn = nextTurn();
    co_await std::move(holidayTurn);
    if (!alive()) {
        co_return BootOutcome::ended;
    }
    // A watcher that cannot even be built is logged like the watcher's own failures.
    m_holidayCoverage = reachableContainer().listen(
        holidayCoverageWatcherProvider, [](const std::monostate*, const std::monostate&) {},
        [weak = weak_from_this()](std::exception_ptr error) {
            // The service owns this subscription. A shared pointer captured here would let the
            // service keep itself alive through its own member.
            if (const auto self = weak.lock()) {
                self->reportUnlessEnded(QStringLiteral("Ferien-Abdeckung fehlgeschlagen"), LogArea::holidays,
                                        std::move(error));
            }
        },
        true);
    co_return BootOutcome::ready;
}

// Runs the round and then both checks again on the data it brought. If performSync throws, neither
// check is started here; if it merely ends unsynchronised, both start, and only a purge is held
// back.
QCoro::Task<void> AppBootstrapService::syncInBackground(std::shared_ptr<SyncOrchestrator> orchestrator)
{
    auto self = shared_from_this();
    auto run = orchestrator->performSync();
    co_await run;
    AppLogger::debug(QStringLiteral("Hintergrund-Start-Sync beendet"), LogArea::sync);
    // Taken before the checks are released, since they start at once and the status could change
    // in the meantime.
    const bool succeeded = lastSyncSucceeded();
    release(checkRollover(), LogArea::schoolYear, QStringLiteral("Schuljahreswechsel nach dem Start-Sync"));
    release(checkRetention(succeeded), LogArea::retention, QStringLiteral("Aufbewahrung nach dem Start-Sync"));
}

// A round that ended with errors still counts as succeeded. With the container out of reach or the
// session over the answer is false, which holds a purge back.
bool AppBootstrapService::lastSyncSucceeded() const
{
    Container* c = container();
    if (!c || !alive()) {
        return false;
    }
    const SyncStatus status = c->read(syncRelayProvider)->status();
    return status == SyncStatus::synced || status == SyncStatus::syncedWithErrors;
}

QCoro::Task<void> AppBootstrapService::weekSync()
{
    auto self = shared_from_this();
    const auto port = reachableContainer().read(webUntisSyncPortProvider);
    auto sync = port->syncTeacherTimetable();
    co_await sync;
}

// Failures come in two forms: the rollover reports a WriteFailure value, while reading the notice
// throws. Both go through reportUnlessEnded, and the failure flag is set only if that returns
// true.
QCoro::Task<void> AppBootstrapService::checkRollover()
{
    auto self = shared_from_this();
    const auto commands = reachableContainer().read(schoolYearViewCommandsProvider);
    auto rollover = commands->rolloverIfDue();
    const WriteOutcome<std::optional<QString>> outcome = co_await rollover;
    if (const auto* failure = std::get_if<WriteFailure>(&outcome)) {
        if (reportUnlessEnded(QStringLiteral("Schuljahreswechsel-Check fehlgeschlagen"), LogArea::schoolYear,
                              failure->error, failure->stackTrace)) {
            if (auto notifier = status()) {
                notifier->showRolloverFailure();
            }
        }
        co_return;
    }
    // A successful write without a label means that no rollover took place now. The notice is read
    // all the same, because one from an earlier start may still be waiting for its
    // acknowledgement.
    if (const auto* ok = std::get_if<WriteOk<std::optional<QString>>>(&outcome); ok && ok->value) {
        AppLogger::debug(QStringLiteral("Automatischer Schuljahreswechsel auf ") + *ok->value, LogArea::schoolYear);
    }

    std::exception_ptr noticeFailure;
    try {
        const auto queries = reachableContainer().read(schoolYearViewQueriesProvider);
        auto pending = queries->pendingRolloverNotice();
        const std::optional<QString> notice = co_await pending;
        if (notice) {
            if (auto notifier = status()) {
                notifier->showRolloverNotice(*notice);
            }
        }
    } catch (...) {
        noticeFailure = std::current_exception();
    }
    if (noticeFailure
        && reportUnlessEnded(QStringLiteral("Rollover-Hinweis konnte nicht gelesen werden"), LogArea::schoolYear,
                             noticeFailure)) {
        if (auto notifier = status()) {
            notifier->showRolloverFailure();
        }
    }
}

// Gives none if no server time is known. The instant is turned into a local day to match `today`
// in checkRetention: 23:30 UTC on 31 July is already 1 August at UTC+2.
QCoro::Task<std::optional<CalendarDay>> AppBootstrapService::lastServerDay()
{
    const auto clock = reachableContainer().read(syncClockProvider);
    auto read = clock->lastServerTime();
    const std::optional<Instant> seen = co_await read;
    co_return seen ? std::optional<CalendarDay>(seen->toLocalDay()) : std::nullopt;
}

QCoro::Task<void> AppBootstrapService::checkRetention(bool startSyncSucceeded)
{
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        // The clock is read once. The search for eligible data and `today` both use this instant,
        // so a midnight that passes during the waits cannot split the decision.
        const Instant now = reachableContainer().read(clockProvider)->now();
        const auto queries = reachableContainer().read(retentionQueriesProvider);
        auto load = queries->loadState();
        const RetentionState state = co_await load;
        if (std::holds_alternative<NeverDelete>(state.mode)) {
            co_return;
        }
        auto find = queries->findEligible(state.mode, now);
        const RetentionScope scope = co_await find;

        const CalendarDay today = now.toLocalDay();
        auto serverDay = lastServerDay();
        const std::optional<CalendarDay> lastServer = co_await serverDay;
        const auto snooze = reachableContainer().read(retentionSnoozeProvider);
        auto isSnoozed = snooze->isSnoozed(today);
        const bool snoozed = co_await isSnoozed;

        const RetentionAction action =
            RetentionPlan::decide(state.announcement, state.mode, scope, lastServer, snoozed, today);
        // With classes on the device, bootChain passes false and a purge stops here with the
        // status unchanged; the later call from syncInBackground passes true after a successful
        // round and lets it through. Other actions do not depend on the synchronisation.
        if (std::holds_alternative<RetentionPurge>(action) && !startSyncSucceeded) {
            AppLogger::debug(QStringLiteral("Angekündigte Löschung wartet auf einen gelungenen Start-Sync"),
                             LogArea::retention);
            co_return;
        }
        // An idle result does not remove an action that was offered earlier; clearRetentionAction
        // does that.
        if (!std::holds_alternative<RetentionIdle>(action)) {
            if (auto notifier = status()) {
                notifier->setRetention(action);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportUnlessEnded(QStringLiteral("Aufbewahrungs-Check fehlgeschlagen"), LogArea::retention, failure);
    }
}

// The label is taken by value, so it lives in the coroutine's frame across the wait. The notice is
// cleared only after the write succeeded; otherwise it stays visible and can be acknowledged
// again.
QCoro::Task<void> AppBootstrapService::acknowledgeRollover(QString label)
{
    auto self = shared_from_this();
    const auto commands = reachableContainer().read(schoolYearViewCommandsProvider);
    auto acknowledge = commands->acknowledgeRollover(label);
    const WriteOutcome<> outcome = co_await acknowledge;
    if (std::holds_alternative<WriteOk<>>(outcome)) {
        if (auto notifier = status()) {
            notifier->clearRolloverNotice();
        }
    }
}

// The state is read after the clearing, so the returned status holds no retention action.
std::optional<BootStatus> AppBootstrapService::clearRetentionAction()
{
    auto notifier = status();
    if (!notifier) {
        return std::nullopt;
    }
    notifier->clearRetention();
    return notifier->state();
}

void AppBootstrapService::resume()
{
    release(resumeSteps(), LogArea::bootstrap, QStringLiteral("Warm-Resume"));
}

// Without a token nothing is synchronised and access is not refreshed, unlike at boot. The
// rollover and retention checks are not repeated here.
QCoro::Task<void> AppBootstrapService::resumeSteps()
{
    auto self = shared_from_this();
    AppLogger::debug(QStringLiteral("App aufgewacht – reconnecte WebSocket"), LogArea::bootstrap);
    const auto secureStorage = reachableContainer().read(secureStorageProvider);
    auto readToken = secureStorage->getAuthToken();
    const std::optional<QString> token = co_await readToken;
    if (!token || !alive()) {
        co_return;
    }

    const auto connectivity = reachableContainer().read(syncConnectivityProvider);
    const auto orchestrator = reachableContainer().read(syncServiceProvider);
    release(connectivity->connect(token), LogArea::sync, QStringLiteral("Sync-Kanal beim Resume"));
    // The local pointer goes away when this coroutine ends, possibly before the round does, so
    // `holding` carries the orchestrator along.
    release(holding(orchestrator, orchestrator->performSync()), LogArea::sync, QStringLiteral("Sync beim Resume"));
    release(weekSync(), LogArea::webuntis, QStringLiteral("Wochen-Stundenplan-Abgleich beim Resume"));

    const auto access = reachableContainer().read(accessEnforcementProvider);
    auto loadAccess = access->loadFromCache();
    co_await loadAccess;
    if (alive()) {
        release(holding(access, access->refresh()), LogArea::bootstrap, QStringLiteral("Access-Refresh beim Resume"));
    }
}

// The service has to be owned by a shared pointer: its coroutines call shared_from_this, which
// throws std::bad_weak_ptr without one.
const Provider<std::shared_ptr<AppBootstrapService>> appBootstrapServiceProvider =
    sessionOnly<std::shared_ptr<AppBootstrapService>>(QStringLiteral("appBootstrapServiceProvider"), [](Ref& ref) {
        return std::make_shared<AppBootstrapService>(ref, ref.watch(sessionLifeProvider));
    });

}  // namespace sorvantik
