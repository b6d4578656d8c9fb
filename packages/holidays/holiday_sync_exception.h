#pragma once

#include "packages/core/app_error.h"
#include "packages/holidays/holiday_sync_outcome.h"

namespace sorvantik {

// A download that ended other than ok (or read-only), as a command's failure.
class HolidaySyncException : public AppError
{
public:
    explicit HolidaySyncException(HolidaySyncOutcome outcome)
        : AppError(QStringLiteral("HolidaySyncException(") + toString(outcome) + u')')
        , m_outcome(outcome)
    {
    }
    HolidaySyncOutcome outcome() const noexcept { return m_outcome; }

private:
    HolidaySyncOutcome m_outcome;
};

}  // namespace sorvantik
