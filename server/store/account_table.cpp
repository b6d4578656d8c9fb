/*
 * Maps rows of the accounts table to Account values and back, through the ServerStore that the
 * caller passes in and that must outlive the table object. Reads fetch whole rows by id or email
 * and build the struct by column name, while writes either insert a full row or update a single
 * column picked from an enum. Optional texts travel as SQL NULL and flags as 0 or 1 in both
 * directions. The table object keeps no state of its own besides the store reference, so calls
 * made inside a store transaction take part in it.
 */
#include "server/store/account_table.h"

namespace sorvantik::server {

namespace {

// NULL, or a column missing from the row, becomes nullopt; an empty text stays a present, empty
// value.
std::optional<QString> textOf(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// Column names cannot be bound as parameters, so set() joins this result into its SQL. Taking an
// enum keeps that text limited to the literals below.
QString columnName(AccountColumn column)
{
    switch (column) {
    case AccountColumn::email:
        return QStringLiteral("email");
    case AccountColumn::salt:
        return QStringLiteral("salt");
    case AccountColumn::authVerifier:
        return QStringLiteral("auth_verifier");
    case AccountColumn::encryptedDekPassword:
        return QStringLiteral("encrypted_dek_password");
    case AccountColumn::encryptedDekRecovery:
        return QStringLiteral("encrypted_dek_recovery");
    case AccountColumn::recoveryVerifier:
        return QStringLiteral("recovery_verifier");
    case AccountColumn::recoveryVerified:
        return QStringLiteral("recovery_verified");
    case AccountColumn::onboarded:
        return QStringLiteral("onboarded");
    case AccountColumn::encryptionCheck:
        return QStringLiteral("encryption_check");
    case AccountColumn::acceptedTerms:
        return QStringLiteral("accepted_terms");
    case AccountColumn::acceptedPrivacy:
        return QStringLiteral("accepted_privacy");
    case AccountColumn::deletionScheduledFor:
        return QStringLiteral("deletion_scheduled_for");
    // Shares the final return, as would a value without a case of its own: a new enumerator needs
    // its case here, or set() would write the disabled flag.
    case AccountColumn::disabled:
        break;
    }
    return QStringLiteral("disabled");
}

}  // namespace

Account Account::fromRow(const ServerStore::Row& row)
{
    Account account;
    account.id = row.value(QStringLiteral("id")).toString();
    account.email = row.value(QStringLiteral("email")).toString();
    account.salt = textOf(row.value(QStringLiteral("salt")));
    account.authVerifier = textOf(row.value(QStringLiteral("auth_verifier")));
    account.encryptedDekPassword = textOf(row.value(QStringLiteral("encrypted_dek_password")));
    account.encryptedDekRecovery = textOf(row.value(QStringLiteral("encrypted_dek_recovery")));
    account.recoveryVerifier = textOf(row.value(QStringLiteral("recovery_verifier")));
    account.recoveryVerified = row.value(QStringLiteral("recovery_verified")).toInt() != 0;
    account.onboarded = row.value(QStringLiteral("onboarded")).toInt() != 0;
    account.encryptionCheck = textOf(row.value(QStringLiteral("encryption_check")));
    account.acceptedTerms = textOf(row.value(QStringLiteral("accepted_terms")));
    account.acceptedPrivacy = textOf(row.value(QStringLiteral("accepted_privacy")));
    account.deletionScheduledFor = textOf(row.value(QStringLiteral("deletion_scheduled_for")));
    account.disabled = row.value(QStringLiteral("disabled")).toInt() != 0;
    return account;
}

AccountTable::AccountTable(ServerStore& store)
    : m_store(store)
{
}

std::optional<Account> AccountTable::byId(const QString& id) const
{
    // The id is the primary key, so at most one row matches.
    const auto row = m_store.selectOne(QStringLiteral("SELECT * FROM accounts WHERE id = ?"), {id});
    return row ? std::optional<Account>(Account::fromRow(*row)) : std::nullopt;
}

std::optional<Account> AccountTable::byEmail(const QString& email) const
{
    const auto row = m_store.selectOne(QStringLiteral("SELECT * FROM accounts WHERE email = ?"), {email});
    return row ? std::optional<Account>(Account::fromRow(*row)) : std::nullopt;
}

bool AccountTable::isEmpty() const
{
    // Fetches at most one id instead of counting the rows.
    return !m_store.selectOne(QStringLiteral("SELECT id FROM accounts LIMIT 1"));
}

void AccountTable::insert(const Account& account, qint64 createdMs)
{
    // Columns, placeholders and values must keep the same order and number. An id or email already
    // in the table breaks its uniqueness, and the store throws.
    m_store.execute(
        QStringLiteral("INSERT INTO accounts (id, email, salt, auth_verifier, encrypted_dek_password,"
                       " encrypted_dek_recovery, recovery_verifier, recovery_verified, onboarded, encryption_check,"
                       " accepted_terms, accepted_privacy, deletion_scheduled_for, disabled, created_ms)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {account.id, account.email, ServerStore::text(account.salt), ServerStore::text(account.authVerifier),
         ServerStore::text(account.encryptedDekPassword), ServerStore::text(account.encryptedDekRecovery),
         ServerStore::text(account.recoveryVerifier), int(account.recoveryVerified), int(account.onboarded),
         ServerStore::text(account.encryptionCheck), ServerStore::text(account.acceptedTerms),
         ServerStore::text(account.acceptedPrivacy), ServerStore::text(account.deletionScheduledFor),
         int(account.disabled), createdMs});
}

void AccountTable::set(const QString& id, AccountColumn column, const QVariant& value)
{
    // Flag columns are INTEGER, so true is bound as 1; other values, a null that clears a text
    // column included, pass unchanged.
    const QVariant bound = value.typeId() == QMetaType::Bool ? QVariant(int(value.toBool())) : value;
    m_store.execute(QStringLiteral("UPDATE accounts SET ") + columnName(column) + QStringLiteral(" = ? WHERE id = ?"),
                    {bound, id});
}

}  // namespace sorvantik::server
