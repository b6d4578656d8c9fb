/*
 * Declares the service that links a session to the shared access store, with its outside effects
 * (last user, fetch, consent, warnings) passed in as callbacks. The callbacks keep network and
 * settings out of the class, so a test can script them.
 */
#pragma once

#include "packages/access/access_fetch_result.h"
#include "packages/access/access_status_store.h"
#include "packages/access/i_access_enforcement.h"

#include <functional>
#include <memory>

namespace sorvantik {

// Holds no status of its own. Its coroutines use the members again after a wait, so the object
// must outlive the tasks it has returned.
class AccessEnforcementService final : public IAccessEnforcement
{
public:
    using ReadLastUser = std::function<std::optional<QString>()>;
    using WriteLastUser = std::function<QCoro::Task<void>(QString)>;
    using FetchStatus = std::function<QCoro::Task<AccessFetchResult>()>;
    using SendConsent = std::function<QCoro::Task<nlohmann::ordered_json>(std::optional<QString> terms,
                                                                          std::optional<QString> privacy)>;

    // `life` is absent in the root container: that instance only loads the cache and resets.
    AccessEnforcementService(std::shared_ptr<AccessStateHandle> store, std::shared_ptr<SessionLife> life,
                             ReadLastUser readLastUser, WriteLastUser writeLastUser, FetchStatus fetchStatus,
                             SendConsent sendConsent, AccessStatusStore::Warn warn);

    // Finishes normally on AccessUnreachable. An exception thrown by the fetch callback itself is
    // not caught and passes to the caller.
    QCoro::Task<void> refresh() override;
    // True speaks for the status alone; it does not tell whether the last user was rewritten.
    QCoro::Task<bool> applyServerStatus(AccessStatusRef status, std::optional<QString> email) override;
    QCoro::Task<void> loadFromCache() override;
    QCoro::Task<void> resetForAccountSwitch() override;
    QCoro::Task<void> acceptConsent(std::optional<QString> privacyVersion,
                                    std::optional<QString> termsVersion) override;

private:
    // False without a session object, whereas the store's helper of the same name treats a missing
    // life as alive.
    bool alive() const { return m_life && m_life->alive(); }

    // Used without a null check, so it must be set.
    std::shared_ptr<AccessStateHandle> m_store;
    // May be null; alive() covers that case.
    std::shared_ptr<SessionLife> m_life;
    ReadLastUser m_readLastUser;
    WriteLastUser m_writeLastUser;
    FetchStatus m_fetchStatus;
    SendConsent m_sendConsent;
    AccessStatusStore::Warn m_warn;
};

// The store of both sides, applying a cached status at once.
AccessState buildAccessState(AccessStatusStore::ReadCache readCache, AccessStatusStore::WriteCache writeCache,
                             AccessStatusStore::Database database, AccessStatusStore::Warn warn);

// A null life builds the root's instance, whose refresh() and applyServerStatus() do no more than
// warn.
std::shared_ptr<IAccessEnforcement> buildAccessEnforcement(std::shared_ptr<AccessStateHandle> store,
                                                           std::shared_ptr<SessionLife> life,
                                                           AccessEnforcementService::ReadLastUser readLastUser,
                                                           AccessEnforcementService::WriteLastUser writeLastUser,
                                                           AccessEnforcementService::FetchStatus fetchStatus,
                                                           AccessEnforcementService::SendConsent sendConsent,
                                                           AccessStatusStore::Warn warn);

}  // namespace sorvantik
