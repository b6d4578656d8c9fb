#pragma once

#include "packages/core/text/wire_enum.h"

#include <QString>

#include <optional>

namespace sorvantik {

// Why a row that the server sent cannot be stored on this device.
enum class Unrepresentable {
    unreadable,  // a tier-2 field could not be decrypted
    malformed,   // its field clocks or fields did not fit the merge
    conversion,  // it could not become a record of its table
    check,       // CHECK constraint (SQLite 275)
    unique,      // PRIMARY KEY or UNIQUE constraint (1555, 2067)
    notNull,     // NOT NULL constraint (1299)
    foreignKey,  // FOREIGN KEY constraint (787)
    constraint,  // another constraint (2579, 3091)
};

// The stored text: "unreadable", …, "not_null", "foreign_key", "constraint".
QString toWire(Unrepresentable kind);
template<>
std::optional<Unrepresentable> tryFromWire<Unrepresentable>(const QString& text);
// Throws FormatException "Unbekannte Art".
template<>
Unrepresentable fromWire<Unrepresentable>(const QString& text);
// "Unrepresentable.notNull"
QString toString(Unrepresentable kind);

}  // namespace sorvantik
