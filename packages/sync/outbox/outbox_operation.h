#pragma once

#include "packages/core/text/wire_enum.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The operation of an outbox row, stored as "INSERT", "UPDATE" or "DELETE".
enum class OutboxOperation { insert, update, delete_ };

QString toWire(OutboxOperation operation);
template<>
std::optional<OutboxOperation> tryFromWire<OutboxOperation>(const QString& text);
// Throws StateError "Unbekannte Outbox-Operation".
template<>
OutboxOperation fromWire<OutboxOperation>(const QString& text);
// "OutboxOperation.insert"
QString toString(OutboxOperation operation);

}  // namespace sorvantik
