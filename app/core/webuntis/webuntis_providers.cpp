#include "app/core/webuntis/webuntis_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/webuntis/untis_display_only_gateway.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/core/webuntis/web_untis_gateway_impl.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

const Provider<std::shared_ptr<UntisFetchSite>> untisFetchSiteProvider =
    rootShared<std::shared_ptr<UntisFetchSite>>(QStringLiteral("untisFetchSiteProvider"), [](Ref&) {
        return std::make_shared<UntisFetchSite>(UntisFetchOnDevice{});
    });

const Provider<std::shared_ptr<IUntisGateway>> untisGatewayProvider = sessionOnly<std::shared_ptr<IUntisGateway>>(
    QStringLiteral("untisGatewayProvider"), [](Ref& ref) -> std::shared_ptr<IUntisGateway> {
        if (!ref.watch(untisFetchSiteProvider)->fetchesOnDevice()) {
            return std::make_shared<UntisDisplayOnlyGateway>();
        }
        const auto clock = ref.watch(clockProvider);
        auto client = std::make_shared<WebUntisService>(
            WebUntisAddress::fromBuild(), clock, std::make_unique<QtSingleShotTimer>(), WebUntisService::Limits{});
        ref.onDispose([client] { client->dispose(); });
        return std::make_shared<WebUntisGatewayImpl>(client, ref.watch(dataEncryptionServiceProvider), clock);
    });

namespace {

// One lesson repository per session, so its decode cache serves every reader.
const Provider<std::shared_ptr<UntisLessonRepositoryImpl>>
    untisLessonRepositoryImplProvider(QStringLiteral("untisLessonRepositoryImplProvider"), [](Ref& ref) {
        return std::make_shared<UntisLessonRepositoryImpl>(ref.watch(tableAccessProvider),
                                                           ref.watch(dataEncryptionServiceProvider));
    });

}  // namespace

const Provider<std::shared_ptr<IUntisLessonRangePort>> untisLessonRepositoryProvider(
    QStringLiteral("untisLessonRepositoryProvider"),
    [](Ref& ref) -> std::shared_ptr<IUntisLessonRangePort> { return ref.watch(untisLessonRepositoryImplProvider); });

}  // namespace sorvantik
