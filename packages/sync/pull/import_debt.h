#pragma once

#include "packages/core/text/wire_enum.h"
#include "packages/sync/record_ref.h"
#include "packages/sync/pull/unrepresentable.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

// The referenced records that are absent locally; may be empty.
struct ParentsMissing
{
    QList<RecordRef> parents;

    friend bool operator==(const ParentsMissing&, const ParentsMissing&) = default;
};

struct NotRepresentable
{
    Unrepresentable kind = Unrepresentable::conversion;

    friend bool operator==(const NotRepresentable&, const NotRepresentable&) = default;
};

using DebtCause = std::variant<ParentsMissing, NotRepresentable>;

// A record the server sent that this device could not store, asked for again by id.
struct ImportDebt
{
    RecordRef record;
    DebtCause cause;

    friend bool operator==(const ImportDebt&, const ImportDebt&) = default;
};

// The stored form of a cause's kind: "parents_missing", "unrepresentable".
enum class DebtReason { parentsMissing, notRepresentable };

QString toWire(DebtReason reason);
template<>
std::optional<DebtReason> tryFromWire<DebtReason>(const QString& text);
// Throws FormatException "Unbekannter Schuld-Grund".
template<>
DebtReason fromWire<DebtReason>(const QString& text);
DebtReason debtReasonOf(const DebtCause& cause);

// [[table, id], …] in list order: the stored form of a ParentsMissing list.
QString encodeRowRefs(const QList<RecordRef>& records);
// Throws FormatException unless the text is an array of arrays whose first two elements are texts.
QList<RecordRef> decodeRowRefs(const QString& text);

}  // namespace sorvantik
