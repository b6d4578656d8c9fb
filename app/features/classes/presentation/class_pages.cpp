/*
 * Connects the class screens to the app: the router gets the overview page under its name, and
 * sessions get an override that supplies the rollover notice.
 */
#include "app/features/classes/presentation/class_pages.h"

#include "app/core/presentation/presentation_providers.h"
#include "app/core/router/router.h"
#include "app/features/classes/presentation/promotion_flow.h"

namespace sorvantik {

void registerClassPages(Router& router)
{
    router.registerPage(QStringLiteral("ClassOverviewScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/ClassOverviewScreen.qml")));
}

std::vector<Override> classSessionBindings()
{
    // The flow is built with the container that `ref` belongs to.
    return {rolloverNoticePortProvider.overrideWith([](Ref& ref) -> std::shared_ptr<IRolloverNoticePort> {
        return std::make_shared<RolloverNoticeFlow>(ref.container());
    })};
}

}  // namespace sorvantik
