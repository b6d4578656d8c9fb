#pragma once

#include "app/core/prefs/app_prefs.h"
#include "app/core/services/onboarding_store.h"
#include "app/core/services/theme_mode_store.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The theme mode of one container: it follows the process-wide store, so every container sees
// a change made in any of them.
class ThemeNotifier final : public Notifier<ThemeMode>
{
public:
    ThemeMode build(Ref& ref) override;
    void setThemeMode(ThemeMode mode);

private:
    std::shared_ptr<AppPrefs> m_prefs;
};

// The accent colour (ARGB) of one container, following the process-wide store.
class ThemeColorNotifier final : public Notifier<quint32>
{
public:
    quint32 build(Ref& ref) override;
    void setColor(quint32 argb);

private:
    std::shared_ptr<AppPrefs> m_prefs;
};

extern const NotifierProvider<ThemeNotifier> themeServiceProvider;
extern const NotifierProvider<ThemeColorNotifier> themeColorProvider;
extern const Provider<std::shared_ptr<OnboardingStore>> onboardingStoreProvider;

}  // namespace sorvantik
