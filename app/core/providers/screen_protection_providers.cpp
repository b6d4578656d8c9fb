/*
 * Keeps the screen-protection choices as notifier state, read from the preferences in build, and
 * passes them to the platform adapter on request.
 */
#include "app/core/providers/screen_protection_providers.h"

#include "app/core/providers/core_providers.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

ScreenProtectionSettings ScreenProtectionNotifier::build(Ref& ref)
{
    const auto prefs = ref.watch(appPrefsProvider);
    m_protection = ref.watch(screenProtectionProvider);
    // A choice that was never stored falls back to the same defaults as the struct.
    return {prefs->read(PrefKeys::recentsHidden).value_or(true),
            prefs->read(PrefKeys::screenshotsBlocked).value_or(false)};
}

QCoro::Task<void> ScreenProtectionNotifier::applyNow()
{
    // Needs build to have run, since that sets both the adapter and the state.
    return m_protection->apply(state().recentsHidden, state().screenshotsBlocked);
}

const Provider<std::shared_ptr<ScreenProtection>> screenProtectionProvider =
    rootShared<std::shared_ptr<ScreenProtection>>(
        QStringLiteral("screenProtectionProvider"),
        [](Ref&) -> std::shared_ptr<ScreenProtection> { return std::make_shared<PlatformScreenProtection>(); });

const NotifierProvider<ScreenProtectionNotifier>
    screenProtectionSettingsProvider(QStringLiteral("screenProtectionSettingsProvider"),
                                     [] { return std::make_shared<ScreenProtectionNotifier>(); });

}  // namespace sorvantik
