/*
 * Turns request bytes into JSON and reads bounded integers from it, reporting bad input as an
 * empty optional.
 */
#include "server/http/wire_json.h"

#include "packages/core/text/json_nesting.h"

#include <cstdint>
#include <limits>

namespace sorvantik::server {

bool nestsTooDeep(QByteArrayView bytes)
{
    return !jsonNestingWithin(bytes.data(), static_cast<std::size_t>(bytes.size()), kMaxJsonDepth);
}

std::optional<nlohmann::ordered_json> parseWireJson(QByteArrayView bytes)
{
    if (nestsTooDeep(bytes)) {
        return std::nullopt;
    }
    // The last argument turns exceptions off: invalid text yields a discarded value, checked next.
    auto parsed = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<qint64> integerIn(const nlohmann::ordered_json& value, qint64 min, qint64 max)
{
    // Must come first, since is_number_integer() also holds for unsigned values:
    // 9223372036854775808 read as signed would turn negative and could pass the range check.
    if (value.is_number_unsigned()) {
        const auto number = value.get<nlohmann::ordered_json::number_unsigned_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        const auto signedNumber = static_cast<qint64>(number);
        return signedNumber >= min && signedNumber <= max ? std::optional<qint64>(signedNumber) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<nlohmann::ordered_json::number_integer_t>();
        return number >= min && number <= max ? std::optional<qint64>(number) : std::nullopt;
    }
    // Floats end here too, even whole ones such as 3.0.
    return std::nullopt;
}

}  // namespace sorvantik::server
