#pragma once

#include "app/core/platform/screen_protection.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The teacher's screen-protection choices ("recents_hidden", default true; "screenshots_blocked",
// default false).
struct ScreenProtectionSettings
{
    bool recentsHidden = true;
    bool screenshotsBlocked = false;
    friend bool operator==(const ScreenProtectionSettings&, const ScreenProtectionSettings&) = default;
};

class ScreenProtectionNotifier final : public Notifier<ScreenProtectionSettings>
{
public:
    ScreenProtectionSettings build(Ref& ref) override;

    // Hands the choices to the platform adapter and returns its task without awaiting it.
    QCoro::Task<void> applyNow();

private:
    std::shared_ptr<ScreenProtection> m_protection;
};

// Root-shared: the platform adapter (on the desktop it completes at once and calls nothing).
extern const Provider<std::shared_ptr<ScreenProtection>> screenProtectionProvider;
extern const NotifierProvider<ScreenProtectionNotifier> screenProtectionSettingsProvider;

}  // namespace sorvantik
