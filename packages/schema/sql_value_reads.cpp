/*
 * Checks the type of one SQL value and hands it out as an integer or a text. The optional readers
 * do the type check and turn NULL into an empty optional; the plain readers build on them and
 * refuse that empty result.
 */
#include "packages/schema/sql_value_reads.h"

#include "packages/core/app_error.h"

namespace sorvantik {

std::optional<qint64> optionalIntegerOf(const SqlValue& value, const QString& column)
{
    if (isNull(value)) {
        return std::nullopt;
    }
    // Nothing is converted: a double 3.0 or the text "3" is refused here.
    if (const auto* i = std::get_if<qint64>(&value)) {
        return *i;
    }
    throw StateError(QStringLiteral("Spalte enthält keine Ganzzahl: ") + column);
}

qint64 integerOf(const SqlValue& value, const QString& column)
{
    const auto read = optionalIntegerOf(value, column);
    if (!read) {
        throw StateError(QStringLiteral("Spalte ist NULL: ") + column);
    }
    return *read;
}

std::optional<QString> optionalTextOf(const SqlValue& value, const QString& column)
{
    if (isNull(value)) {
        return std::nullopt;
    }
    if (const auto* s = std::get_if<QString>(&value)) {
        return *s;
    }
    throw StateError(QStringLiteral("Spalte enthält keinen Text: ") + column);
}

QString textOf(const SqlValue& value, const QString& column)
{
    auto read = optionalTextOf(value, column);
    if (!read) {
        throw StateError(QStringLiteral("Spalte ist NULL: ") + column);
    }
    // The local is not const, so its string can be moved out instead of copied.
    return std::move(*read);
}

}  // namespace sorvantik
