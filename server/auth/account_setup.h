#pragma once

#include "server/core/server_state.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik::server {

// The wrapped data keys and the recovery proof of an account that has its keys already.
struct AccountKeys
{
    QString encryptedDekPassword;
    QString encryptedDekRecovery;
    QString recoveryAuthKey;
};

// A new account: its e-mail, its salt (Base64 of 16 bytes) and the auth key of its password.
struct NewAccount
{
    QString email;
    QString salt;
    QString authKey;
    std::optional<AccountKeys> keys;
    bool onboarded = false;
};

// Stores the account with verifiers in place of the keys; it has accepted the current legal
// texts. Throws HttpFailure 400 "bad_account" or 409 "email_taken". Gives the new id.
QString createAccount(ServerState& state, const NewAccount& account);

// Salt and auth key of a password, made by the login derivation the App uses (on a worker).
QCoro::Task<NewAccount> accountWithPassword(QString email, QString password);

}  // namespace sorvantik::server
