#include "app/core/providers/neighbour_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/unbound_service.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

const Provider<std::shared_ptr<UntisFetchSite>> untisFetchSiteProvider = rootShared<std::shared_ptr<UntisFetchSite>>(
    QStringLiteral("untisFetchSiteProvider"),
    unboundService<std::shared_ptr<UntisFetchSite>>(QStringLiteral("untisFetchSiteProvider")));

const Provider<std::shared_ptr<WebLoginChannelFactory>> webLoginChannelFactoryProvider =
    rootShared<std::shared_ptr<WebLoginChannelFactory>>(
        QStringLiteral("webLoginChannelFactory"),
        unboundService<std::shared_ptr<WebLoginChannelFactory>>(QStringLiteral("webLoginChannelFactory")));

const Provider<std::shared_ptr<AuthService>> authServiceProvider = rootShared<std::shared_ptr<AuthService>>(
    QStringLiteral("authServiceProvider"),
    unboundService<std::shared_ptr<AuthService>>(QStringLiteral("authServiceProvider")));

const Provider<std::optional<quint32>> syncedThemeColorProvider =
    unboundProvider<std::optional<quint32>>(QStringLiteral("syncedThemeColorProvider"));

const Provider<std::shared_ptr<IWebUntisSync>> webUntisSyncPortProvider =
    unboundProvider<std::shared_ptr<IWebUntisSync>>(QStringLiteral("webUntisSyncPortProvider"));

const Provider<std::monostate> holidayCoverageWatcherProvider =
    unboundProvider<std::monostate>(QStringLiteral("holidayCoverageWatcherProvider"));

const Provider<std::shared_ptr<ISchoolYearViewCommands>> schoolYearViewCommandsProvider =
    unboundProvider<std::shared_ptr<ISchoolYearViewCommands>>(QStringLiteral("schoolYearViewCommandsProvider"));

const Provider<std::shared_ptr<ISchoolYearViewQueries>> schoolYearViewQueriesProvider =
    unboundProvider<std::shared_ptr<ISchoolYearViewQueries>>(QStringLiteral("schoolYearViewQueriesProvider"));

const Provider<std::shared_ptr<IRetentionQueries>> retentionQueriesProvider =
    unboundProvider<std::shared_ptr<IRetentionQueries>>(QStringLiteral("retentionQueriesProvider"));

const Provider<std::shared_ptr<RetentionSnooze>>
    retentionSnoozeProvider(QStringLiteral("retentionSnoozeProvider"), [](Ref& ref) {
        return std::make_shared<RetentionSnooze>(ref.watch(localPrefsStoreProvider));
    });

const StreamProvider<QList<SchoolClassUIModel>>
    classesProvider(QStringLiteral("classesProvider"),
                    unboundService<Stream<QList<SchoolClassUIModel>>>(QStringLiteral("classesProvider")));

const Family<StreamProvider<QList<StudentUIModel>>, QString> studentsForClassProvider(
    QStringLiteral("studentsForClassProvider"),
    [](Ref&, const QString&) -> Stream<QList<StudentUIModel>> {
        throw StateError(unboundServiceMessage(QStringLiteral("studentsForClassProvider")));
    },
    Lifetime::autoDispose);

const Family<StreamProvider<SchoolClassUIModel>, QString> classProvider(
    QStringLiteral("classProvider"),
    [](Ref&, const QString&) -> Stream<SchoolClassUIModel> {
        throw StateError(unboundServiceMessage(QStringLiteral("classProvider")));
    },
    Lifetime::autoDispose);

}  // namespace sorvantik
