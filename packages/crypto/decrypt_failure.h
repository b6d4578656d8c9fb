#pragma once

#include "packages/core/app_error.h"

#include <QString>

#include <variant>

namespace sorvantik {

// The outcomes of opening one cipher text.
struct DecryptOk
{
    QString value;
};

// The text could not be read: a format error or the cipher's authentication failure.
struct DecryptCorrupt
{
    QString cause;
};

// Written under another data key; `keyId` is that key's 16-hex-digit id.
struct DecryptForeignKey
{
    QString keyId;
};

// A format this release does not know; `version` is 0 when the text is not three parts.
struct DecryptUnsupportedFormat
{
    int version = 0;
};

using DecryptOutcome = std::variant<DecryptOk, DecryptCorrupt, DecryptForeignKey, DecryptUnsupportedFormat>;

// Thrown by the throwing decryptions; carries the outcome that made them fail.
class DecryptFailure : public AppError
{
public:
    explicit DecryptFailure(DecryptOutcome outcome);

    const DecryptOutcome& outcome() const noexcept { return m_outcome; }

    // "DecryptFailure: …" by outcome.
    static QString describe(const DecryptOutcome& outcome);

private:
    DecryptOutcome m_outcome;
};

}  // namespace sorvantik
