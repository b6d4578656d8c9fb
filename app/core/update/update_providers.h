#pragma once

#include "app/core/platform/url_launcher.h"
#include "app/core/update/app_update_notice.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace sorvantik {

// The version whose notice the teacher dismissed ("dismissed_update_notice_version").
class DismissedUpdateNotifier final : public Notifier<std::optional<QString>>
{
public:
    std::optional<QString> build(Ref& ref) override;
    // The state changes only after the preference was stored: a failed write keeps the notice.
    QCoro::Task<void> dismiss(QString version);
};

extern const NotifierProvider<DismissedUpdateNotifier> dismissedUpdateProvider;

// The one update notice for the current synchronisation status, server versions, dismissal and
// app version.
extern const Provider<AppUpdateNotice> appUpdateNoticeProvider;

bool appUpdateBannerVisible(Ref& ref);

// Opens the download page in the browser through the platform's launcher (nothing without one).
QCoro::Task<void> openUpdateTarget(std::shared_ptr<UrlLauncher> launcher);

}  // namespace sorvantik
