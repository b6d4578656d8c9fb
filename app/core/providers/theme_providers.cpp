/*
 * Connects each container's theme notifiers to the process-wide stores. A build loads the
 * preferences into the store, listens to it and returns its value; a setter changes only the
 * store, and the new state comes back through the listener. That way a change takes the same path
 * in the container that made it as in the others.
 */
#include "app/core/providers/theme_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/services/theme_color_store.h"

namespace sorvantik {

namespace {

// Makes every later change of the store the notifier's state, until the build ends.
template<typename T, typename SetState>
void followStore(Ref& ref, WatchableValue<T>& store, SetState setState)
{
    // The same listener object is kept for removal. The store is captured by reference, so it must
    // outlive the build, as the process-wide instances do.
    auto listener = WatchableValue<T>::makeListener([&store, setState] { setState(store.value()); });
    store.addListener(listener);
    ref.onDispose([&store, listener] { store.removeListener(listener); });
}

}  // namespace

ThemeMode ThemeNotifier::build(Ref& ref)
{
    m_prefs = ref.watch(appPrefsProvider);
    auto& store = ThemeModeStore::instance();
    // Syncing comes before listening, so this notifier is not told to set its state in the middle
    // of its own build. The returned value carries the result.
    store.syncFromPrefs(*m_prefs);
    followStore(ref, store.watchable(), [this](ThemeMode mode) { setState(mode); });
    return store.value();
}

// Needs a finished build, which is what fills m_prefs.
void ThemeNotifier::setThemeMode(ThemeMode mode)
{
    ThemeModeStore::instance().setMode(mode, *m_prefs);
}

quint32 ThemeColorNotifier::build(Ref& ref)
{
    m_prefs = ref.watch(appPrefsProvider);
    auto& store = ThemeColorStore::instance();
    store.syncFromPrefs(*m_prefs);
    followStore(ref, store.watchable(), [this](quint32 argb) { setState(argb); });
    return store.value();
}

void ThemeColorNotifier::setColor(quint32 argb)
{
    ThemeColorStore::instance().setColor(argb, *m_prefs);
}

const NotifierProvider<ThemeNotifier> themeServiceProvider(QStringLiteral("themeServiceProvider"),
                                                           [] { return std::make_shared<ThemeNotifier>(); });

const NotifierProvider<ThemeColorNotifier> themeColorProvider(QStringLiteral("themeColorProvider"),
                                                              [] { return std::make_shared<ThemeColorNotifier>(); });

// Watching the preferences means that new ones give a new store.
const Provider<std::shared_ptr<OnboardingStore>>
    onboardingStoreProvider(QStringLiteral("onboardingStoreProvider"),
                            [](Ref& ref) { return std::make_shared<OnboardingStore>(ref.watch(appPrefsProvider)); });

}  // namespace sorvantik
