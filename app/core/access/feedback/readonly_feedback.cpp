/*
 * Tells the user that the account is read-only, before a screen opens something that writes.
 * warnIfReadonly asks the database for its flag and, if it is set, has showReadonlyWriteNotice
 * raise the toast, whose button comes from accountToastAction. The context and the router are held
 * through QPointer, since either can be destroyed while the query runs or the toast is waiting for
 * a press.
 */
#include "app/core/access/feedback/readonly_feedback.h"

#include "app/core/database/app_database.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/core_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/utils/mounted.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>

namespace sorvantik {

namespace {

const QString kAccountLocation = QStringLiteral("/dashboard/konto");

}  // namespace

ToastAction accountToastAction(QObject* context)
{
    const RoutePage* page = RoutePage::of(context);
    const QPointer<Router> router = page != nullptr ? page->router() : nullptr;
    return ToastAction{QStringLiteral("Zum Konto"), [router] {
                           if (router) {
                               detach(router->push(kAccountLocation), LogArea::ui, QStringLiteral("Zum Konto"));
                           }
                       }};
}

void showReadonlyWriteNotice(QObject* context)
{
    SnackbarHelper::showInfo(readonlyWriteNotice, accountToastAction(context));
}

QCoro::Task<bool> warnIfReadonly(Container& container, QObject* context)
{
    const QPointer<QObject> guarded(context);
    // Taken before the first co_await, so the container reference is not used after the coroutine
    // has been suspended.
    const std::shared_ptr<AppDatabase> database = container.read(tableAccessProvider);
    bool readonly = false;
    try {
        readonly = co_await database->isReadonly();
    } catch (...) {
        AppLogger::warn(QStringLiteral("Nur-Lese-Zustand nicht lesbar – Bearbeiten bleibt offen"), LogArea::ui,
                        std::current_exception());
        co_return true;
    }
    if (!readonly) {
        co_return true;
    }
    // The answer is false even when the notice is skipped because the context has gone.
    if (guarded && isMounted(guarded.data())) {
        showReadonlyWriteNotice(guarded.data());
    }
    co_return false;
}

}  // namespace sorvantik
