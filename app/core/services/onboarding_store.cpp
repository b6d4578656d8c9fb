/*
 * Keeps one flag in the preferences; a missing entry reads as false.
 */
#include "app/core/services/onboarding_store.h"

namespace sorvantik {

OnboardingStore::OnboardingStore(std::shared_ptr<AppPrefs> prefs)
    : m_prefs(std::move(prefs))
{
}

bool OnboardingStore::isCompleted() const
{
    return m_prefs->read(PrefKeys::onboardingCompleted).value_or(false);
}

QCoro::Task<void> OnboardingStore::setCompleted()
{
    auto write = m_prefs->write(PrefKeys::onboardingCompleted, true);
    co_await write;
}

// Removes the entry instead of storing false, so isCompleted() falls back to its default.
QCoro::Task<void> OnboardingStore::clear()
{
    auto remove = m_prefs->remove(PrefKeys::onboardingCompleted);
    co_await remove;
}

}  // namespace sorvantik
