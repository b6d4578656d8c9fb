#pragma once

#include "packages/schema/sql_value.h"

#include <optional>

namespace sorvantik {

// Typed reads of one value of the column `column`, as SqlRow's reads by name give them: a StateError
// names the column when the value has another type, or is NULL where a value is needed. For rows
// read by position.
std::optional<qint64> optionalIntegerOf(const SqlValue& value, const QString& column);
qint64 integerOf(const SqlValue& value, const QString& column);
std::optional<QString> optionalTextOf(const SqlValue& value, const QString& column);
QString textOf(const SqlValue& value, const QString& column);

}  // namespace sorvantik
