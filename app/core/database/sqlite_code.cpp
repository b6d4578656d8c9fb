/*
 * Reads the result code back out of an error's what() text; the exception_ptr form unwraps the
 * error and passes it to the parser.
 */
#include "app/core/database/sqlite_code.h"

#include <cstring>
#include <string_view>

namespace sorvantik {

std::optional<int> sqliteExtendedCode(const std::exception& error) noexcept
{
    constexpr std::string_view prefix = "SqliteException(";
    const std::string_view text = error.what();
    if (text.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    long long code = 0;
    std::size_t i = prefix.size();
    const std::size_t digitsStart = i;
    // "SqliteException(2067)" gives 2067. The loop stops after ten digits, so an eleventh stands
    // where ')' must and nothing is returned.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digitsStart < 10) {
        code = code * 10 + (text[i] - '0');
        ++i;
    }
    if (i == digitsStart || i >= text.size() || text[i] != ')') {
        return std::nullopt;
    }
    return int(code);
}

std::optional<int> sqliteExtendedCode(const std::exception_ptr& error) noexcept
{
    if (!error) {
        return std::nullopt;
    }
    try {
        // Rethrowing makes the held exception readable; one not derived from std::exception gives
        // nothing.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return sqliteExtendedCode(e);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace sorvantik
