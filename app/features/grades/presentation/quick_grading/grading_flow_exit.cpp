/*
 * Goes back one route if possible, then reports a finished run.
 */
#include "app/features/grades/presentation/quick_grading/grading_flow_exit.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"

namespace sorvantik {

void leaveGradingFlow(QObject* screen, std::optional<qsizetype> allDone)
{
    // A screen without a page or router, or with nothing to go back to, stays where it is; the
    // message is shown regardless.
    if (RoutePage* page = RoutePage::of(screen);
        page != nullptr && page->router() != nullptr && page->router()->canPop()) {
        page->router()->pop();
    }
    if (allDone) {
        SnackbarHelper::showSuccess(QStringLiteral("Alle %1 Lernenden bearbeitet.").arg(*allDone));
    }
}

}  // namespace sorvantik
