/*
 * Builds the object graph behind the WebUntis import and hands it out through providers. The fetch
 * site picks the gateway; the gateway, the one lesson repository, the sync state store and an
 * adapter around the sync engine then go into one sync service per session. Callers reach that
 * service and the repository through narrower port types, which return the same instances and not
 * copies. Dependencies taken with watch tie a provider to its source, whereas the closures given
 * to the service ask the container at call time. The last two providers answer questions for the
 * user interface: the dates on which a class has lessons and the number of importable courses.
 */
#include "app/core/webuntis/webuntis_providers.h"

#include "app/core/providers/sync/sync_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/webuntis/untis_display_only_gateway.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/untis_lesson_places.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/core/access/access_providers.h"
#include "app/core/providers/composition_ports.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/webuntis/untis_sync_state_repository_impl.h"
#include "app/core/webuntis/web_untis_gateway_impl.h"
#include "packages/class_register/classes/setting_key.h"
#include "packages/class_register/classes/settings_snapshot.h"
#include "packages/injection/provider_kinds.h"
#include "packages/webuntis/fetch_teacher_timetable_use_case.h"
#include "packages/webuntis/fetch_web_untis_metadata_use_case.h"
#include "packages/webuntis/persist_untis_lessons_use_case.h"
#include "packages/webuntis/webuntis_capability.h"

namespace sorvantik {

// Fetching on the device is the default. The gateway's choice hangs on this one value.
const Provider<std::shared_ptr<UntisFetchSite>> untisFetchSiteProvider =
    rootShared<std::shared_ptr<UntisFetchSite>>(QStringLiteral("untisFetchSiteProvider"), [](Ref&) {
        return std::make_shared<UntisFetchSite>(UntisFetchOnDevice{});
    });

const Provider<std::shared_ptr<IUntisGateway>> untisGatewayProvider = sessionOnly<std::shared_ptr<IUntisGateway>>(
    QStringLiteral("untisGatewayProvider"), [](Ref& ref) -> std::shared_ptr<IUntisGateway> {
        // Decided before anything else is built, so the display-only case creates no client and no
        // timer.
        if (!ref.watch(untisFetchSiteProvider)->fetchesOnDevice()) {
            return std::make_shared<UntisDisplayOnlyGateway>();
        }
        const auto clock = ref.watch(clockProvider);
        auto client = std::make_shared<WebUntisService>(
            WebUntisAddress::fromBuild(), clock, std::make_unique<QtSingleShotTimer>(), WebUntisService::Limits{});
        // The callback holds its own share of the client, so the client still exists when disposal
        // runs, even if the gateway has already been released.
        ref.onDispose([client] { client->dispose(); });
        return std::make_shared<WebUntisGatewayImpl>(client, ref.watch(dataEncryptionServiceProvider), clock);
    });

namespace {

// One lesson repository per session, so its decode cache serves every reader.
const Provider<std::shared_ptr<UntisLessonRepositoryImpl>>
    untisLessonRepositoryImplProvider(QStringLiteral("untisLessonRepositoryImplProvider"), [](Ref& ref) {
        // Kept under its concrete type because the range port, the lesson places, the capability
        // and the sync service each need a different side of it. A second instance would have a
        // decode cache of its own.
        return std::make_shared<UntisLessonRepositoryImpl>(ref.watch(tableAccessProvider),
                                                           ref.watch(dataEncryptionServiceProvider));
    });

}  // namespace

// An upcast only: the port shares the object, and with it the cache, with the other users of the
// repository.
const Provider<std::shared_ptr<IUntisLessonRangePort>> untisLessonRepositoryProvider(
    QStringLiteral("untisLessonRepositoryProvider"),
    [](Ref& ref) -> std::shared_ptr<IUntisLessonRangePort> { return ref.watch(untisLessonRepositoryImplProvider); });

const Provider<std::shared_ptr<IImportedLessonPlaces>> importedLessonPlacesProvider(
    QStringLiteral("importedLessonPlacesProvider"), [](Ref& ref) -> std::shared_ptr<IImportedLessonPlaces> {
        return std::make_shared<UntisLessonPlaces>(ref.watch(untisLessonRepositoryImplProvider));
    });

const Provider<std::shared_ptr<IUntisSyncStateRepository>> untisSyncStateRepositoryProvider(
    QStringLiteral("untisSyncStateRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IUntisSyncStateRepository> {
        return std::make_shared<UntisSyncStateRepositoryImpl>(ref.watch(tableAccessProvider));
    });

namespace {

// The session's sync engine as the WebUntis session runner pauses and starts it.
class EngineSyncPause final : public IUntisSyncPause
{
public:
    explicit EngineSyncPause(std::shared_ptr<SyncOrchestrator> engine)
        : m_engine(std::move(engine))
    {
    }
    void pauseDbObserver() override { m_engine->pauseDbObserver(); }
    void resumeDbObserver() override { m_engine->resumeDbObserver(); }
    // Passes the engine's task on without awaiting it. runSyncSession starts that task in the
    // session and resumes the observer straight afterwards, so the observer does not stay paused
    // until the synchronisation ends.
    QCoro::Task<void> performSync() override { return m_engine->performSync(); }

private:
    // Shared ownership keeps the engine alive as long as a running WebUntis session holds this
    // adapter.
    std::shared_ptr<SyncOrchestrator> m_engine;
};

}  // namespace

// The result is never null, so a service built with it takes the pausing branch of runSyncSession
// and starts a synchronisation after each successful body.
const Provider<std::shared_ptr<IUntisSyncPause>>
    untisSyncPauseProvider(QStringLiteral("untisSyncPauseProvider"), [](Ref& ref) -> std::shared_ptr<IUntisSyncPause> {
        return std::make_shared<EngineSyncPause>(ref.watch(syncServiceProvider));
    });

namespace {

// Built in one place so that the queries, the importable classes and the import commands handed
// out below come from the same capability over the same repository and sync state.
const Provider<WebuntisCapability>
    webuntisCapabilityProvider(QStringLiteral("_webuntisCapabilityProvider"), [](Ref& ref) {
        return buildWebuntisCapability(ref.watch(classLinkInventoryProvider),
                                       ref.watch(untisSyncStateRepositoryProvider),
                                       ref.watch(untisLessonRepositoryImplProvider));
    });

}  // namespace

const Provider<std::shared_ptr<IUntisLessonQueries>>
    untisLessonQueriesProvider(QStringLiteral("untisLessonQueriesProvider"),
                               [](Ref& ref) { return ref.watch(webuntisCapabilityProvider).lessonQueries; });

const Provider<std::shared_ptr<IImportableClassesQuery>>
    importableClassesQueryProvider(QStringLiteral("importableClassesQueryProvider"),
                                   [](Ref& ref) { return ref.watch(webuntisCapabilityProvider).importableClasses; });

const Provider<std::shared_ptr<UntisImportCommands>>
    untisImportCommandsProvider(QStringLiteral("untisImportCommandsProvider"),
                                [](Ref& ref) { return ref.watch(webuntisCapabilityProvider).importCommands; });

// The service keeps year ids, weeks in flight and failed weeks in memory. A rebuild starts with
// these empty, so anything watched here should change rarely.
const Provider<std::shared_ptr<WebUntisSyncService>> webUntisSyncServiceProvider =
    sessionOnly<std::shared_ptr<WebUntisSyncService>>(QStringLiteral("_webUntisSyncServiceProvider"), [](Ref& ref) {
        const auto gateway = ref.watch(untisGatewayProvider);
        const auto timegrid = ref.watch(timegridRepositoryProvider);
        const auto lessons = ref.watch(untisLessonRepositoryImplProvider);
        const auto syncState = ref.watch(untisSyncStateRepositoryProvider);
        const auto clock = ref.watch(clockProvider);
        const auto life = ref.watch(sessionLifeProvider);
        // Read at each call without watching: a change of consent or of the setting rebuilds nothing.
        Container* container = &ref.container();
        // Holds the container and not the Ref, because the closure outlives this build function;
        // the container must therefore outlive the service. An empty result means the settings
        // have no value yet, which the use case can tell apart from a plain false.
        auto timegridOwned = [container]() -> std::optional<bool> {
            const AsyncValue<QList<AppSettingEntity>> rows = container->read(settingsStreamProvider);
            if (!rows.hasValue()) {
                return std::nullopt;
            }
            return SettingsSnapshot::of(*rows.valueOrNull()).read(SettingKeys::timegridOwned);
        };
        const WebUntisAddress address = WebUntisAddress::fromBuild();
        WebUntisSyncService::Collaborators collaborators;
        collaborators.secureStorage = ref.watch(secureStorageProvider);
        collaborators.gateway = gateway;
        collaborators.lessons = lessons;
        collaborators.syncState = syncState;
        collaborators.clock = clock;
        collaborators.life = life;
        // Called only for its exception: a server name that is refused throws while the address is
        // built, and the built address is dropped. The local is captured by value because it ends
        // with this function.
        collaborators.checkServer = [address](const QString& server) { (void)address.url(server, QString()); };
        collaborators.syncPause = ref.watch(untisSyncPauseProvider);
        collaborators.bounds = ref.watch(schoolYearBoundsQueriesProvider);
        // Uses the same gateway as the service, so the session that withSession releases belongs
        // to the gateway that fetched through it.
        collaborators.fetchTimetable = std::make_shared<FetchTeacherTimetableUseCase>(gateway);
        collaborators.fetchMetadata =
            std::make_shared<FetchWebUntisMetadataUseCase>(gateway, timegrid, std::move(timegridOwned), clock);
        // Writes through the same repository and sync state that the service itself holds.
        collaborators.persist = std::make_shared<PersistUntisLessonsUseCase>(lessons, syncState, clock);
        collaborators.importableClasses = ref.watch(webuntisCapabilityProvider).importableClasses;
        // The life check comes first, so the container is not read once the session has ended. The
        // answer is then false, which means false covers both a writable account and a session
        // that is over.
        collaborators.isReadonly = [container, life] {
            return life->alive() && container->read(accessQueriesProvider)->isReadonly();
        };
        // Must be owned by a shared pointer: withSession and runSyncSession call shared_from_this,
        // which throws on an object without such an owner.
        return std::make_shared<WebUntisSyncService>(std::move(collaborators));
    });

const Provider<std::shared_ptr<IWebUntisSync>> webUntisSyncPortProvider(QStringLiteral("webUntisSyncPortProvider"),
                                                                        [](Ref& ref) -> std::shared_ptr<IWebUntisSync> {
                                                                            return ref.watch(
                                                                                webUntisSyncServiceProvider);
                                                                        });

const Provider<std::shared_ptr<IWebUntisSyncQueries>> webUntisSyncQueriesProvider(
    QStringLiteral("webUntisSyncQueriesProvider"),
    [](Ref& ref) -> std::shared_ptr<IWebUntisSyncQueries> { return ref.watch(webUntisSyncServiceProvider); });

// Takes the concrete service because changing and clearing credentials are not overrides of either
// port.
const Provider<std::shared_ptr<WebUntisCredentialsCommands>>
    webUntisCredentialsCommandsProvider(QStringLiteral("webUntisCredentialsCommandsProvider"), [](Ref& ref) {
        return std::make_shared<WebUntisCredentialsCommands>(ref.watch(webUntisSyncServiceProvider));
    });

// The key carries class and span together, so the same class over another span is a separate entry
// with its own stream.
const Family<StreamProvider<QList<CalendarDay>>, UntisDistinctDatesKey> untisDistinctDatesProvider(
    QStringLiteral("untisDistinctDatesProvider"), [](Ref& ref, const UntisDistinctDatesKey& key) {
        return ref.watch(untisLessonQueriesProvider)->watchDistinctLessonDatesForClass(key.classId, key.span);
    });

namespace {

// Takes its arguments by value because a coroutine can suspend after the caller's references are
// gone; the copies live in its frame.
QCoro::Task<int> unlinkedCourseCount(std::shared_ptr<ISchoolYearBoundsQueries> bounds,
                                     std::shared_ptr<IImportableClassesQuery> importable, QString label)
{
    auto reading = bounds->readConfigSet();
    const SchoolYearConfigSet configSet = co_await std::move(reading);
    // The label selects the school year, and its configured span limits which classes are
    // analysed.
    const DaySpan span = configSet.of(label).config.span;
    auto analysing = importable->execute(label, span);
    const QList<ImportableClass> classes = co_await std::move(analysing);
    // Three importable classes give 3 and an empty list gives 0. The cast narrows Qt's wider size
    // type to the provider's int.
    co_return static_cast<int>(classes.size());
}

}  // namespace

// A single count and not a stream: a course linked later leaves a delivered number unchanged until
// the provider is built again.
const Family<FutureProvider<int>, QString> unlinkedUntisCourseCountProvider(
    QStringLiteral("unlinkedUntisCourseCountProvider"),
    [](Ref& ref, const QString& label) {
        return unlinkedCourseCount(ref.watch(schoolYearBoundsQueriesProvider),
                                   ref.watch(importableClassesQueryProvider), label);
    },
    Lifetime::autoDispose);

}  // namespace sorvantik
