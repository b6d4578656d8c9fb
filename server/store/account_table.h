#pragma once

#include "server/store/server_store.h"

#include <QString>

#include <optional>

namespace sorvantik::server {

// One account. Verifiers are salted hashes of the auth keys, never the keys themselves.
struct Account
{
    QString id;
    QString email;
    std::optional<QString> salt;
    std::optional<QString> authVerifier;
    std::optional<QString> encryptedDekPassword;
    std::optional<QString> encryptedDekRecovery;
    std::optional<QString> recoveryVerifier;
    bool recoveryVerified = false;
    bool onboarded = false;
    std::optional<QString> encryptionCheck;
    std::optional<QString> acceptedTerms;
    std::optional<QString> acceptedPrivacy;
    std::optional<QString> deletionScheduledFor;
    bool disabled = false;

    static Account fromRow(const ServerStore::Row& row);
};

// The columns a caller may set one by one.
enum class AccountColumn {
    email,
    salt,
    authVerifier,
    encryptedDekPassword,
    encryptedDekRecovery,
    recoveryVerifier,
    recoveryVerified,
    onboarded,
    encryptionCheck,
    acceptedTerms,
    acceptedPrivacy,
    deletionScheduledFor,
    disabled,
};

class AccountTable
{
public:
    explicit AccountTable(ServerStore& store);

    std::optional<Account> byId(const QString& id) const;
    std::optional<Account> byEmail(const QString& email) const;
    bool isEmpty() const;
    // Stores the account as given (its id included).
    void insert(const Account& account, qint64 createdMs);
    void set(const QString& id, AccountColumn column, const QVariant& value);

private:
    ServerStore& m_store;
};

}  // namespace sorvantik::server
