/*
 * Wires the holiday code together as a graph of providers. The selected region sits at the root:
 * it builds the repository, which serves as both the repository and the reference store, and the
 * sync controller and the capability are built on top. Commands and queries are taken from that
 * capability, and the per-year providers feed on the queries. Beside this, the coverage watcher
 * passes each region and year pair to one HolidayCoverage, which must outlive a change of region
 * to recognise repeats.
 */
#include "app/core/providers/holidays/holiday_providers.h"

#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/providers/holidays/holiday_coverage.h"
#include "app/core/providers/holidays/holiday_repository_impl.h"
#include "app/core/providers/holidays/holiday_sync_controller.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

// One repository per region: a change of region builds a new one.
const Provider<std::shared_ptr<HolidayRepositoryImpl>>
    holidayRepositoryImplProvider(QStringLiteral("_holidayRepositoryImplProvider"), [](Ref& ref) {
        // Watched, not read, because country and region are fixed in the repository for its whole
        // life.
        const RegionSelection region = ref.watch(regionSelectionProvider);
        // The key first: outside a session that is the failure to name, whatever the compiler's
        // order of arguments.
        std::shared_ptr<DataEncryptionService> encryption = ref.watch(dataEncryptionServiceProvider);
        return std::make_shared<HolidayRepositoryImpl>(ref.watch(tableAccessProvider), std::move(encryption),
                                                       region.country, region.region);
    });

const Provider<std::shared_ptr<HolidaySyncController>>
    holidaySyncControllerProvider(QStringLiteral("_holidaySyncControllerProvider"), [](Ref& ref) {
        // The container is captured in place of ref, since the closure below runs long after this
        // builder has returned.
        Container* container = &ref.container();
        // Today is handed over as a function, so the controller gets the day at the time it asks
        // and is not tied to the day it was built on.
        return std::make_shared<HolidaySyncController>(HolidaySyncController::Deps{
            ref.watch(holidayReferenceStoreProvider), ref.watch(holidayRemoteDataSourceProvider),
            ref.watch(schoolYearBoundsQueriesProvider), ref.watch(settingsRepositoryProvider),
            ref.watch(sessionLifeProvider), [container] { return container->read(todayProvider); }});
    });

// None until the settings rows have arrived once.
const Provider<std::optional<HolidayCoveragePair>>
    holidayCoveragePairProvider(QStringLiteral("_holidayCoveragePairProvider"), [](Ref& ref) {
        const AsyncValue<QList<AppSettingEntity>> rows = ref.watch(settingsStreamProvider);
        // Without this the coverage could be given a pair that does not yet rest on the stored
        // settings, and would start downloads for it.
        if (!rows.hasValue()) {
            return std::optional<HolidayCoveragePair>();
        }
        // Both parts are watched, so a change of either the region or the active year makes a new
        // pair.
        return std::optional<HolidayCoveragePair>(
            HolidayCoveragePair{ref.watch(regionSelectionProvider), ref.watch(activeYearProvider)});
    });

// The session's one coverage, holding the last pair it handled.
const Provider<std::shared_ptr<HolidayCoverage>>
    holidayCoverageProvider(QStringLiteral("_holidayCoverageProvider"), [](Ref& ref) {
        Container* container = &ref.container();
        // The sync port is looked up inside the closure and not watched: it depends on the region
        // through the reference store, so watching it would rebuild the coverage on a change of
        // region and lose the last pair.
        return std::make_shared<HolidayCoverage>([container] { return container->read(holidaySyncPortProvider); },
                                                 ref.watch(schoolYearBoundsQueriesProvider),
                                                 [container] { return container->read(todayProvider); });
    });

}  // namespace

const Provider<std::shared_ptr<IHolidayRepository>> holidayRepositoryProvider(
    QStringLiteral("holidayRepositoryProvider"),
    [](Ref& ref) -> std::shared_ptr<IHolidayRepository> { return ref.watch(holidayRepositoryImplProvider); });

// Gives out the same object as holidayRepositoryProvider under another interface, so what the sync
// writes and what the queries read go through one repository.
const Provider<std::shared_ptr<IHolidayReferenceStore>> holidayReferenceStoreProvider(
    QStringLiteral("holidayReferenceStoreProvider"),
    [](Ref& ref) -> std::shared_ptr<IHolidayReferenceStore> { return ref.watch(holidayRepositoryImplProvider); });

const Provider<std::shared_ptr<HolidayApi>> holidayApiProvider(QStringLiteral("holidayApiProvider"), [](Ref& ref) {
    return std::make_shared<HolidayApi>(ref.watch(apiClientProvider));
});

const Provider<std::shared_ptr<HolidayRemoteDataSource>>
    holidayRemoteDataSourceProvider(QStringLiteral("holidayRemoteDataSourceProvider"), [](Ref& ref) {
        return std::make_shared<HolidayRemoteDataSource>(ref.watch(holidayApiProvider));
    });

const Provider<std::shared_ptr<IHolidaySync>>
    holidaySyncPortProvider(QStringLiteral("holidaySyncPortProvider"), [](Ref& ref) -> std::shared_ptr<IHolidaySync> {
        // The controller itself stays private to this file; other code reaches it through the
        // IHolidaySync interface.
        return ref.watch(holidaySyncControllerProvider);
    });

const Provider<HolidaysCapability>
    holidaysCapabilityProvider(QStringLiteral("_holidaysCapabilityProvider"), [](Ref& ref) {
        return buildHolidaysCapability(ref.watch(holidayReferenceStoreProvider), ref.watch(holidayRepositoryProvider),
                                       ref.watch(holidaySyncPortProvider));
    });

// Takes the commands out of the capability instead of building them, so commands and queries come
// from the same build of it.
const Provider<std::shared_ptr<IHolidayCommands>> holidayCommandsProvider(
    QStringLiteral("holidayCommandsProvider"),
    [](Ref& ref) -> std::shared_ptr<IHolidayCommands> { return ref.watch(holidaysCapabilityProvider).commands; });

const Provider<std::shared_ptr<IHolidayQueries>>
    holidayQueriesProvider(QStringLiteral("holidayQueriesProvider"),
                           [](Ref& ref) { return ref.watch(holidaysCapabilityProvider).queries; });

const Family<StreamProvider<QList<HolidayEntity>>, QString>
    holidaysForYearProvider(QStringLiteral("holidaysForYearProvider"), [](Ref& ref, const QString& label) {
        // Watching the queries means that a new repository, as after a change of region, also
        // replaces the stream of the year.
        return ref.watch(holidayQueriesProvider)->watchHolidays(label);
    });

const Family<Provider<AsyncValue<Holidays>>, QString> holidaysOfYearProvider(
    QStringLiteral("holidaysOfYearProvider"),
    [](Ref& ref, const QString& label) {
        // Watched next to the list, so a change of the year's configuration gives new bounds even
        // when the holidays stay the same.
        const SchoolYearConfigSet configs = ref.watch(schoolYearConfigProvider);
        const AsyncValue<QList<HolidayEntity>> holidays = ref.watch(holidaysForYearProvider(label));
        // A list at hand is tested first and so wins over an error. The pointer leads into the
        // local value above, which has to stay alive until the list is copied.
        if (const QList<HolidayEntity>* list = holidays.valueOrNull()) {
            return AsyncValue<Holidays>::data(Holidays{configs.of(label), *list});
        }
        if (holidays.hasError()) {
            return AsyncValue<Holidays>::error(holidays.error(), holidays.stackTrace());
        }
        return AsyncValue<Holidays>::loading();
    },
    Lifetime::autoDispose);

const Family<FutureProvider<bool>, QString> holidaysMissingForYearProvider(
    QStringLiteral("holidaysMissingForYearProvider"),
    [](Ref& ref, const QString& label) -> QCoro::Task<bool> {
        const RegionSelection region = ref.watch(regionSelectionProvider);
        // Asked again whenever the year's holidays change.
        ref.watch(holidaysForYearProvider(label));
        // The watches are made here, before the coroutine starts, so they are registered while the
        // builder is still running.
        const std::shared_ptr<IHolidayQueries> queries = ref.watch(holidayQueriesProvider);
        // The coroutine takes its values as parameters, which are copied into its frame. Captures
        // would live in the temporary lambda, which is gone once this statement ends while the
        // query may still be waiting.
        return
            [](std::shared_ptr<IHolidayQueries> queries, RegionSelection region, QString label) -> QCoro::Task<bool> {
                auto asking = queries->hasCache(region.country, region.region, label);
                const bool cached = co_await std::move(asking);
                // Turned round because the provider answers whether holidays are missing: a year
                // with one cached row gives false, a year with none gives true.
                co_return !cached;
            }(queries, region, label);
    },
    Lifetime::autoDispose);

// Each new pair rebuilds the watcher, which hands the pair to the one coverage of the session.
const Provider<std::monostate>
    holidayCoverageWatcherProvider(QStringLiteral("holidayCoverageWatcherProvider"), [](Ref& ref) {
        const std::shared_ptr<HolidayCoverage> coverage = ref.watch(holidayCoverageProvider);
        const std::shared_ptr<SessionLife> life = ref.watch(sessionLifeProvider);
        // The task is not awaited, as a provider builder cannot wait for downloads. The closure
        // shares ownership of the session's life, so it can be asked after this builder is done.
        fireInSession(
            coverage->onPair(ref.watch(holidayCoveragePairProvider)), LogArea::holidays,
            [life] { return life->alive(); }, QStringLiteral("Ferien-Abdeckung"));
        // The provider has no value of its own; it has to be watched somewhere for its effect to
        // happen.
        return std::monostate();
    });

}  // namespace sorvantik
