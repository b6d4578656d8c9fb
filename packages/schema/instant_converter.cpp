/*
 * Reads a stored second count back as an Instant and throws StateError for any value that is not
 * an integer.
 */
#include "packages/schema/instant_converter.h"

#include "packages/core/app_error.h"

namespace sorvantik {

Instant InstantConverter::fromSql(const SqlValue& value)
{
    const auto* seconds = std::get_if<qint64>(&value);
    if (!seconds) {
        throw StateError(QStringLiteral("Kein Zeitpunkt in der Spalte: ") + sqlValueText(value));
    }
    // Scales seconds to microseconds: 90 becomes 90,000,000.
    return Instant::fromEpochMicros(*seconds * 1'000'000);
}

}  // namespace sorvantik
