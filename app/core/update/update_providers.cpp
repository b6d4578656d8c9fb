/*
 * Connects stored dismissals, the synchronisation status and the server's versions to the one
 * notice shown. A dismissal is written to the preferences and then set as state, from which the
 * notice provider derives its value again. Opening the update target is a separate coroutine.
 */
#include "app/core/update/update_providers.h"

#include "app/core/platform/external_link.h"
#include "app/core/platform/website_links.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/services/app_version.h"

namespace sorvantik {

std::optional<QString> DismissedUpdateNotifier::build(Ref& ref)
{
    return ref.watch(appPrefsProvider)->read(PrefKeys::dismissedUpdateNoticeVersion);
}

QCoro::Task<void> DismissedUpdateNotifier::dismiss(QString version)
{
    Ref* host = ref();
    // Without a ref there are no preferences to reach, so nothing is written and the state stays.
    if (host == nullptr) {
        co_return;
    }
    const std::shared_ptr<AppPrefs> prefs = host->read(appPrefsProvider);
    auto writing = prefs->write(PrefKeys::dismissedUpdateNoticeVersion, version);
    co_await writing;
    setState(version);
}

const NotifierProvider<DismissedUpdateNotifier> dismissedUpdateProvider(QStringLiteral("dismissedUpdateProvider"), [] {
    return std::make_shared<DismissedUpdateNotifier>();
});

const Provider<AppUpdateNotice>
    appUpdateNoticeProvider(QStringLiteral("appUpdateNoticeProvider"), [](Ref& ref) -> AppUpdateNotice {
        // Comes before any version comparison, so neither a dismissal nor a missing envelope can
        // hide the format block.
        if (ref.watch(syncStatusProvider) == SyncStatus::formatTooOld) {
            return AppUpdateFormatBlocked{};
        }
        const std::optional<SyncEnvelopeVersion> envelope = ref.watch(serverEnvelopeVersionProvider);
        const std::optional<QString> dismissed = ref.watch(dismissedUpdateProvider);
        // Before the server has reported, both versions are empty and the result is no notice.
        return deriveAppUpdateNotice(dismissed, envelope ? envelope->latestAppVersion : std::nullopt,
                                     envelope ? envelope->minAppVersion : std::nullopt, appVersion());
    });

bool appUpdateBannerVisible(Ref& ref)
{
    return !std::holds_alternative<AppUpdateNone>(ref.watch(appUpdateNoticeProvider));
}

QCoro::Task<void> openUpdateTarget(std::shared_ptr<UrlLauncher> launcher)
{
    if (!launcher) {
        co_return;
    }
    // The launcher is passed by reference; the shared pointer in this coroutine's frame keeps it
    // alive until the opening ends.
    auto opening = openExternal(*launcher, updateTarget(), LogArea::update, QStringLiteral("Update-Ziel"));
    co_await opening;
}

}  // namespace sorvantik
