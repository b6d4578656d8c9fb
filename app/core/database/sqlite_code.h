#pragma once

#include <exception>
#include <optional>

namespace sorvantik {

// SQLite's extended result code of an error whose text begins with "SqliteException(<digits>)";
// nothing for any other error. Never throws.
std::optional<int> sqliteExtendedCode(const std::exception& error) noexcept;
std::optional<int> sqliteExtendedCode(const std::exception_ptr& error) noexcept;

}  // namespace sorvantik
