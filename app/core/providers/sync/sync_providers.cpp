/*
 * Wires the synchronisation engine of a session and carries its reports to the interface. The
 * engine's callbacks write to the root-shared relay at once and then queue an update of the
 * matching notifier, which is touched only if it already exists. A notifier built later starts
 * from the relay instead, so both routes lead to the same value. The orchestrator is assembled
 * from the connectivity manager, gateway, clock-stamped payloads, processor and watermarks, and is
 * disposed together with the provider build that made it.
 */
#include "app/core/providers/sync/sync_providers.h"

#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/sync/sync_data_processor_provider.h"
#include "app/core/services/app_version.h"
#include "app/core/services/sync/api_sync_gateway.h"
#include "app/core/services/sync/build_db_sync_orchestrator.h"
#include "app/core/services/sync/database/db_sync_notices.h"
#include "app/core/services/sync/sync_channel_opener.h"
#include "app/core/services/sync/sync_ticket_fetch.h"
#include "app/core/services/sync/database/db_sync_clock.h"
#include "app/core/services/sync/database/db_sync_watermarks.h"
#include "app/core/services/sync/sync_failure_of.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/provider_kinds.h"
#include "packages/crypto/secure_memory.h"
#include "packages/injection/uncaught_error.h"

#include <sorvantik/build_info.h>

#include <QCoreApplication>
#include <QMetaObject>

namespace sorvantik {

namespace {

// Runs the action after the current synchronous work, and only while the build that scheduled
// it is still the provider's current one.
std::function<void(std::function<void()>)> laterOnProvider(const BuildToken& token)
{
    // The queued connection defers the action even when the caller is already on the application's
    // thread, so no notifier changes in the middle of a provider build or an engine callback. The
    // token is tested when the action runs, not when it is scheduled: one queued just before a
    // rebuild is dropped.
    return [token](std::function<void()> action) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [token, action = std::move(action)] {
                if (!token.isCurrent()) {
                    return;
                }
                // An exception must not escape into Qt's event loop, so it is handed to the
                // uncaught-error handler.
                try {
                    action();
                } catch (...) {
                    handleUncaughtError(std::current_exception());
                }
            },
            Qt::QueuedConnection);
    };
}

// Only whether a token is stored; its text is wiped at once.
QCoro::Task<bool> tokenStored(std::shared_ptr<SecureStorageService> storage)
{
    auto reading = storage->getAuthToken();
    std::optional<QString> token = co_await std::move(reading);
    // Only the optional decides: an empty text that is present would still count as stored.
    if (!token) {
        co_return false;
    }
    secureWipe(*token);
    co_return true;
}

}  // namespace

SyncStatus SyncStatusNotifier::build(Ref& ref)
{
    // The relay is read, not watched, because it gives only the starting value; later ones arrive
    // through report. The two notifiers below work the same way.
    return ref.read(syncRelayProvider)->status();
}

std::optional<SyncFailure> SyncFailureNotifier::build(Ref& ref)
{
    return ref.read(syncRelayProvider)->failure();
}

std::optional<SyncEnvelopeVersion> ServerEnvelopeVersionNotifier::build(Ref& ref)
{
    return ref.read(syncRelayProvider)->envelopeVersion();
}

const Provider<std::shared_ptr<SyncMessageRelay>> syncRelayProvider = rootShared<std::shared_ptr<SyncMessageRelay>>(
    QStringLiteral("syncRelayProvider"), [](Ref&) { return std::make_shared<SyncMessageRelay>(); });

const NotifierProvider<SyncStatusNotifier> syncStatusProvider(QStringLiteral("syncStatusProvider"),
                                                              [] { return std::make_shared<SyncStatusNotifier>(); });

const NotifierProvider<SyncFailureNotifier> syncFailureProvider(QStringLiteral("syncFailureProvider"),
                                                                [] { return std::make_shared<SyncFailureNotifier>(); });

const NotifierProvider<ServerEnvelopeVersionNotifier>
    serverEnvelopeVersionProvider(QStringLiteral("serverEnvelopeVersionProvider"),
                                  [] { return std::make_shared<ServerEnvelopeVersionNotifier>(); });

// The assembly function is itself a provided value, so an override can replace the whole
// orchestrator while syncServiceProvider keeps its callbacks and disposal.
const Provider<SyncOrchestratorFactory>
    syncOrchestratorFactoryProvider(QStringLiteral("syncOrchestratorFactoryProvider"),
                                    [](Ref&) -> SyncOrchestratorFactory { return assembleSyncOrchestrator; });

std::shared_ptr<SyncOrchestrator> assembleSyncOrchestrator(Ref& ref, SyncEngineCallbacks callbacks)
{
    // Held in a local so that the connection status and the sync signals come from the same
    // manager.
    const auto connectivity = ref.watch(syncConnectivityProvider);
    DbSyncEngineParts parts;
    parts.database = ref.watch(tableAccessProvider);
    parts.payloadFactory = ref.watch(syncPayloadFactoryProvider);
    parts.processor = ref.watch(syncDataProcessorProvider);
    parts.watermarks = ref.watch(syncWatermarksProvider);
    parts.gateway = ref.watch(syncGatewayProvider);
    parts.connectionStatus = connectivity->status();
    parts.syncSignals = connectivity->syncEvents();
    parts.callbacks = std::move(callbacks);
    return buildDbSyncOrchestrator(std::move(parts));
}

const Provider<std::shared_ptr<SyncPayloadFactory>> syncPayloadFactoryProvider =
    sessionOnly<std::shared_ptr<SyncPayloadFactory>>(QStringLiteral("syncPayloadFactoryProvider"), [](Ref& ref) {
        // The app version is passed as a function and looked up when the factory calls it, with an
        // empty string while it is unknown; the build id is fixed here.
        return buildDbSyncPayloadFactory(
            ref.watch(tableAccessProvider), ref.watch(dataEncryptionServiceProvider), ref.watch(syncClockProvider),
            [] { return appVersion().value_or(QString()); }, QString::fromLatin1(buildinfo::kBuildId));
    });

const Provider<std::shared_ptr<SyncOrchestrator>>
    syncServiceProvider(QStringLiteral("syncServiceProvider"), [](Ref& ref) {
        // The callbacks outlive this function, so they capture the relay, the token and the
        // container pointer instead of ref. The token check inside later comes before the
        // container pointer is used.
        const auto relay = ref.read(syncRelayProvider);
        const auto later = laterOnProvider(ref.token());
        Container* container = &ref.container();

        SyncEngineCallbacks callbacks;
        // The relay is set first and outside the queue, so the version is kept even when the
        // queued action is dropped or no notifier exists yet.
        callbacks.onEnvelopeVersion = [relay, later, container](const SyncEnvelopeVersion& version) {
            relay->setEnvelopeVersion(version);
            later([container, version] {
                // Asking first avoids creating a notifier that nobody has read.
                if (container->exists(serverEnvelopeVersionProvider)) {
                    container->notifier(serverEnvelopeVersionProvider)->report(version);
                }
            });
        };
        const auto reportFailure = [relay, later, container](std::optional<SyncFailure> failure) {
            relay->setFailure(failure);
            later([container, failure] {
                if (container->exists(syncFailureProvider)) {
                    container->notifier(syncFailureProvider)->report(failure);
                }
            });
        };
        callbacks.onFailure = [reportFailure](std::exception_ptr cause) { reportFailure(syncFailureOf(cause)); };
        callbacks.onStatus = [relay, later, container, reportFailure](SyncStatus status) {
            // The reason of a failed round holds only as long as its error does.
            if (status != SyncStatus::error) {
                // Clearing comes before the new status is stored and queued. When the status goes
                // from error to offline, the queue holds the empty failure and then offline, so
                // listeners do not see offline with the old reason. A status of error skips this
                // and keeps the reason that onFailure reported.
                reportFailure(std::nullopt);
            }
            relay->setStatus(status);
            later([container, status] {
                if (container->exists(syncStatusProvider)) {
                    container->notifier(syncStatusProvider)->report(status);
                }
            });
        };

        callbacks.onNotices = [](const SyncNoticeBatch& batch) {
            // A batch without a text shows nothing. Notices bypass the relay, so they are not
            // repeated for a later session.
            if (const std::optional<QString> text = importNotice(batch)) {
                SnackbarHelper::showInfo(*text);
            }
        };

        const auto factory = ref.watch(syncOrchestratorFactoryProvider);
        auto orchestrator = factory(ref, std::move(callbacks));
        // The lambda shares ownership, so the orchestrator still exists when it is disposed, even
        // if every reader has let go of it.
        ref.onDispose([orchestrator] { orchestrator->dispose(); });
        return orchestrator;
    });

const Provider<std::shared_ptr<SyncConnectivityManager>> syncConnectivityProvider =
    sessionOnly<std::shared_ptr<SyncConnectivityManager>>(QStringLiteral("syncConnectivityProvider"), [](Ref& ref) {
        const auto storage = ref.watch(secureStorageProvider);
        const auto api = ref.read(syncApiProvider);
        const auto opener = std::make_shared<SyncChannelOpener>(ref.watch(clientIdProvider),
                                                                ref.read(apiClientProvider)->uri(QString()));
        SyncConnectivityParts parts;
        // The manager gets functions rather than values, so the token check, the ticket and the
        // channel are obtained anew at each call.
        parts.tokenStored = [storage] { return tokenStored(storage); };
        parts.fetchTicket = [api] { return fetchSyncTicket(api); };
        parts.openChannel = [opener](const QString& ticket) { return opener->open(ticket); };
        parts.clock = ref.read(clockProvider);
        auto manager = std::make_shared<SyncConnectivityManager>(std::move(parts));
        ref.onDispose([manager] { manager->dispose(); });
        return manager;
    });

const Provider<std::shared_ptr<SyncApi>> syncApiProvider =
    sessionOnly<std::shared_ptr<SyncApi>>(QStringLiteral("syncApiProvider"), [](Ref& ref) {
        return std::make_shared<SyncApi>(ref.watch(apiClientProvider));
    });

const Provider<std::shared_ptr<SyncGateway>> syncGatewayProvider = sessionOnly<std::shared_ptr<SyncGateway>>(
    QStringLiteral("syncGatewayProvider"), [](Ref& ref) -> std::shared_ptr<SyncGateway> {
        return std::make_shared<ApiSyncGateway>(ref.watch(syncApiProvider));
    });

const Provider<std::shared_ptr<SyncClock>> syncClockProvider = rootShared<std::shared_ptr<SyncClock>>(
    QStringLiteral("syncClockProvider"), [](Ref& ref) -> std::shared_ptr<SyncClock> {
        // The lambda below keeps the time source and asks it at each call, so no fixed time is
        // stored.
        const std::shared_ptr<const Clock> clock = ref.watch(clockProvider);
        return std::make_shared<DbSyncClock>(ref.watch(tableAccessProvider), ref.watch(clientIdProvider),
                                             [clock] { return clock->now(); });
    });

const Provider<std::shared_ptr<SyncWatermarks>> syncWatermarksProvider = rootShared<std::shared_ptr<SyncWatermarks>>(
    QStringLiteral("syncWatermarksProvider"), [](Ref& ref) -> std::shared_ptr<SyncWatermarks> {
        return std::make_shared<DbSyncWatermarks>(ref.watch(tableAccessProvider), ref.watch(appPrefsProvider));
    });

const Provider<std::optional<Instant>>
    lastLocalSyncAtProvider(QStringLiteral("lastLocalSyncAtProvider"), [](Ref& ref) -> std::optional<Instant> {
        // The value is not used: watching the status makes this provider read the preference again
        // after each status change, as nothing here listens to the preference itself.
        ref.watch(syncStatusProvider);
        const auto prefs = ref.watch(appPrefsProvider);
        try {
            const auto stored = prefs->read(PrefKeys::lastLocalSyncAt);
            return stored ? Instant::tryParseIso(*stored) : std::nullopt;
        } catch (const StateError&) {
            // A StateError while reading counts as no known time; other exceptions pass on.
            return std::nullopt;
        }
    });

const StreamProvider<QuarantineNotice>
    quarantineNoticeProvider(QStringLiteral("quarantineNoticeProvider"), [](Ref& ref) -> Stream<QuarantineNotice> {
        // Watching the service takes the stream from the new orchestrator after a rebuild, and
        // derive turns each emitted set of causes into a notice.
        return ref.watch(syncServiceProvider)->quarantineCauses().map(&QuarantineNotice::derive);
    });

}  // namespace sorvantik
