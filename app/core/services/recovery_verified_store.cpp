/*
 * Keeps one flag in the preferences: setVerified() stores true, clear() removes the entry, and a
 * missing entry reads as false, so a fresh account counts as not verified.
 */
#include "app/core/services/recovery_verified_store.h"

namespace sorvantik {

RecoveryVerifiedStore::RecoveryVerifiedStore(std::shared_ptr<AppPrefs> prefs)
    : m_prefs(std::move(prefs))
{
}

bool RecoveryVerifiedStore::isVerified() const
{
    return m_prefs->read(PrefKeys::recoveryVerified).value_or(false);
}

QCoro::Task<void> RecoveryVerifiedStore::setVerified()
{
    auto writing = m_prefs->write(PrefKeys::recoveryVerified, true);
    co_await std::move(writing);
}

QCoro::Task<void> RecoveryVerifiedStore::clear()
{
    auto removing = m_prefs->remove(PrefKeys::recoveryVerified);
    co_await std::move(removing);
}

}  // namespace sorvantik
