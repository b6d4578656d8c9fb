#pragma once

#include "packages/core/time/instant.h"
#include "packages/schema/sql_value.h"

namespace sorvantik {

// Instants as INTEGER Unix seconds: written as the floor of the microseconds divided by 1,000,000
// (also before 1970), read back in UTC at whole seconds.
struct InstantConverter
{
    static SqlValue toSql(const Instant& instant) { return qint64(instant.epochSeconds()); }
    static Instant fromSql(const SqlValue& value);
};

}  // namespace sorvantik
