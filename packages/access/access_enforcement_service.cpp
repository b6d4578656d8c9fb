/*
 * Runs the session's side of the access status: it fetches a status or sends a consent, hands the
 * parsed answer to the shared store, and then brings the remembered last user in line. Both
 * refresh() and acceptConsent() end in applyServerStatus(), where a missing session object stops a
 * server status from reaching the store. Cache loading and account reset go straight to the store
 * and need no session. The two build functions at the end create the store with its two interfaces
 * and the service behind its own.
 */
#include "packages/access/access_enforcement_service.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

AccessEnforcementService::AccessEnforcementService(std::shared_ptr<AccessStateHandle> store,
                                                   std::shared_ptr<SessionLife> life, ReadLastUser readLastUser,
                                                   WriteLastUser writeLastUser, FetchStatus fetchStatus,
                                                   SendConsent sendConsent, AccessStatusStore::Warn warn)
    : m_store(std::move(store))
    , m_life(std::move(life))
    , m_readLastUser(std::move(readLastUser))
    , m_writeLastUser(std::move(writeLastUser))
    , m_fetchStatus(std::move(fetchStatus))
    , m_sendConsent(std::move(sendConsent))
    , m_warn(std::move(warn))
{
}

QCoro::Task<void> AccessEnforcementService::refresh()
{
    // Returns before m_fetchStatus is called, so no request goes out without a session object.
    if (!m_life) {
        m_warn(QStringLiteral("Access-Refresh an der Wurzel: nichts abgerufen"), nullptr);
        co_return;
    }
    auto fetching = m_fetchStatus();
    const AccessFetchResult result = co_await std::move(fetching);
    // Two of the four results lead to work. A failure is reported while the session is alive and
    // stays silent once it has ended; AccessNotApplicable and AccessUnauthorized match neither
    // branch, so the current status stays.
    if (const auto* unreachable = std::get_if<AccessUnreachable>(&result)) {
        if (alive()) {
            m_warn(QStringLiteral("Access-Refresh fehlgeschlagen (offline?)"), unreachable->error);
        }
    } else if (const auto* payload = std::get_if<AccessPayload>(&result)) {
        auto applying = applyServerStatus(payload->status, payload->email);
        co_await std::move(applying);
    }
}

QCoro::Task<bool> AccessEnforcementService::applyServerStatus(AccessStatusRef status, std::optional<QString> email)
{
    // The store takes an absent life to mean that no session check is wanted, so a null passed on
    // would be applied unconditionally. This guard has to come first.
    if (!m_life) {
        m_warn(QStringLiteral("Server-Status an der Wurzel verworfen"), nullptr);
        co_return false;
    }
    auto applying = m_store->applyStatus(std::move(status), m_life);
    // False means the session ended on the way; the last user must then stay as it is.
    if (!co_await std::move(applying)) {
        co_return false;
    }
    // The device's last user follows the address the server knows for the account.
    if (email && !email->isEmpty() && alive() && m_readLastUser() != *email) {
        // An empty optional from m_readLastUser also compares unequal, so a device without a last
        // user gets one here.
        auto writing = m_writeLastUser(*email);
        co_await std::move(writing);
    }
    co_return true;
}

QCoro::Task<void> AccessEnforcementService::loadFromCache()
{
    auto loading = m_store->reloadFromCache();
    co_await std::move(loading);
}

QCoro::Task<void> AccessEnforcementService::resetForAccountSwitch()
{
    auto resetting = m_store->resetForAccountSwitch();
    co_await std::move(resetting);
}

QCoro::Task<void> AccessEnforcementService::acceptConsent(std::optional<QString> privacyVersion,
                                                          std::optional<QString> termsVersion)
{
    // The callback takes terms first and privacy second, the reverse of this method's parameters.
    // Both have the same type, so the compiler would not notice a swap.
    auto sending = m_sendConsent(std::move(termsVersion), std::move(privacyVersion));
    const nlohmann::ordered_json answer = co_await std::move(sending);
    std::optional<QString> email;
    // contains() is false for an answer that is no object, and it guards the const operator[],
    // which requires the key to exist. fromMap() below then rejects a non-object with a
    // FormatException.
    if (answer.contains("email") && answer["email"].is_string()) {
        email = QString::fromStdString(answer["email"].get<std::string>());
    }
    auto applying = applyServerStatus(std::make_shared<const AccessStatus>(AccessStatus::fromMap(answer)), email);
    co_await std::move(applying);
}

AccessState buildAccessState(AccessStatusStore::ReadCache readCache, AccessStatusStore::WriteCache writeCache,
                             AccessStatusStore::Database database, AccessStatusStore::Warn warn)
{
    const auto store = std::make_shared<AccessStatusStore>(std::move(readCache), std::move(writeCache),
                                                           std::move(database), std::move(warn));
    // One object stands behind both pointers, so a status applied through the handle is the one
    // isReadonly() reports through queries.
    return AccessState{store, store};
}

std::shared_ptr<IAccessEnforcement> buildAccessEnforcement(std::shared_ptr<AccessStateHandle> store,
                                                           std::shared_ptr<SessionLife> life,
                                                           AccessEnforcementService::ReadLastUser readLastUser,
                                                           AccessEnforcementService::WriteLastUser writeLastUser,
                                                           AccessEnforcementService::FetchStatus fetchStatus,
                                                           AccessEnforcementService::SendConsent sendConsent,
                                                           AccessStatusStore::Warn warn)
{
    return std::make_shared<AccessEnforcementService>(std::move(store), std::move(life), std::move(readLastUser),
                                                      std::move(writeLastUser), std::move(fetchStatus),
                                                      std::move(sendConsent), std::move(warn));
}

}  // namespace sorvantik
