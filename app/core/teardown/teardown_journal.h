#pragma once

#include "app/core/teardown/teardown_results.h"
#include "packages/core/login_reason.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// Makes the two teardowns crash-safe: the revocation after a hard 401 and the local sign-out.
// Before anything is removed one record goes into the device preference "teardown_pending"; the
// steps then run, and the record is removed only when every step succeeded. An unfinished record
// is finished at the next start or sign-in. Settling runs on the chain of SessionTeardown.
// One per process, in the root container; reads its collaborators from there.
class TeardownJournal final : public std::enable_shared_from_this<TeardownJournal>
{
public:
    explicit TeardownJournal(Container& root);

    // The stored record, or none (also when it is unreadable).
    std::optional<TeardownRecord> pending() const;

    // Never fails. Bound to the digest of `rejectedToken` (the token the server refused), else of
    // the token in the keychain, else to none.
    QCoro::Task<RevocationBegun> beginRevocation(LoginReason reason, QString rejectedToken = {});
    // The access token the sign-out is bound to; fails with SignOutNotBegun before anything changed.
    QCoro::Task<std::optional<QString>> signOutToken();
    // Never fails: a record that could not be written is logged and carried out all the same.
    QCoro::Task<TeardownRecord> beginSignOut(std::optional<QString> token);

    // Never throw; a failed step gives TeardownIncomplete and the record stays.
    QCoro::Task<TeardownSettled> settleRevocation(RevocationBegun begun);
    // Without `begun`: whatever record is stored.
    QCoro::Task<TeardownSettled> settle(std::optional<TeardownRecord> begun = std::nullopt);

    // A new sign-in: the stored record is no longer wanted.
    QCoro::Task<void> withdraw();
    // Withdraws the left-save toasts and deletes the file deliveries of the ending sign-in, when
    // a teardown left them; failures reach the caller and the flag stays.
    QCoro::Task<void> discardStaleDeliveries();

private:
    struct Step;
    static const Step kSteps[];

    QCoro::Task<std::optional<QString>> boundToken(TeardownKind kind);
    QCoro::Task<TeardownRecord> begin(TeardownKind kind, LoginReason reason, std::optional<QString> token);
    QCoro::Task<TeardownSettled> exclusive(std::function<QCoro::Task<TeardownSettled>()> action);
    QCoro::Task<TeardownSettled> run(TeardownRecord record, QString raw);
    // Removes the stored text only while it is still `raw`.
    QCoro::Task<void> removeIfStill(QString raw);
    // The same, logged instead of failing.
    QCoro::Task<void> dropIfStill(QString raw);

    QCoro::Task<void> wipeVault();
    QCoro::Task<void> deleteDataKey();
    QCoro::Task<void> deleteToken();
    QCoro::Task<void> deleteAllSecureItems();
    QCoro::Task<void> makeDurable();
    QCoro::Task<void> clearTables();
    QCoro::Task<void> wipeAccountPreferences();
    QCoro::Task<void> removeDatabase();

    Container& m_root;
};

}  // namespace sorvantik
