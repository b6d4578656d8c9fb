/*
 * Gives the word check, the password check and the rotation a variant of outcomes each, so callers
 * handle wrong input, lockouts and failure texts as values.
 */
#pragma once

#include "packages/core/time/instant.h"

#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

struct CheckVerified
{
};
// Not a valid phrase of the word list.
struct CheckWordsInvalid
{
};
// A valid phrase, but not this account's words.
struct CheckWordsWrong
{
};
struct CheckLocked
{
    // Copied from the lockout exception; when it is empty, recoveryLockText() names no time.
    std::optional<Instant::Duration> waitingTime;
};
struct CheckFailed
{
    QString message;
};
using RecoveryCheckResult = std::variant<CheckVerified, CheckWordsInvalid, CheckWordsWrong, CheckLocked, CheckFailed>;

struct PasswordOk
{
};
struct PasswordWrong
{
};
struct PasswordLocked
{
    std::optional<Instant::Duration> waitingTime;
};
struct PasswordCheckFailed
{
    QString message;
};
using PasswordCheckResult = std::variant<PasswordOk, PasswordWrong, PasswordLocked, PasswordCheckFailed>;

struct RotationDone
{
};
struct RotationWrongPassword
{
};
// Covers a lockout as well, with the wait written into the text, as the rotation has no locked
// case.
struct RotationFailed
{
    QString message;
};
using RecoveryRotationResult = std::variant<RotationDone, RotationWrongPassword, RotationFailed>;

}  // namespace sorvantik
