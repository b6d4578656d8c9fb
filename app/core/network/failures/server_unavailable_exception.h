#pragma once

#include "packages/core/app_error.h"

#include <QString>

namespace sorvantik {

// The account server answered 500 or more (or 429 where a call treats that as unavailable).
class ServerUnavailableException : public AppError
{
public:
    explicit ServerUnavailableException(int statusCode);

    int statusCode() const noexcept { return m_statusCode; }

    // The sentence for the teacher: a failed request below 500, an unreachable server from 500.
    static QString sentenceFor(int statusCode);

private:
    int m_statusCode;
};

}  // namespace sorvantik
