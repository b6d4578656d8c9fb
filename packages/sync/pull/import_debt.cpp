/*
 * Converts the kind of an import debt and its list of missing parents to and from stored text.
 * Reason texts go through one table; record lists become a JSON array of pairs, and decodeRowRefs
 * refuses the whole text if one pair is malformed.
 */
#include "packages/sync/pull/import_debt.h"

#include "packages/core/app_error.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<WireEntry<DebtReason>, 2> kImportDebtTable{{
    {DebtReason::parentsMissing, u"parents_missing", u"parentsMissing"},
    {DebtReason::notRepresentable, u"unrepresentable", u"notRepresentable"},
}};

}  // namespace

QString toWire(DebtReason reason)
{
    return QString::fromUtf16(enumEntry(kImportDebtTable, reason).wire);
}

template<>
std::optional<DebtReason> tryFromWire<DebtReason>(const QString& text)
{
    return enumFromWire(kImportDebtTable, text);
}

template<>
DebtReason fromWire<DebtReason>(const QString& text)
{
    if (auto reason = tryFromWire<DebtReason>(text)) {
        return *reason;
    }
    throw FormatException(QStringLiteral("Unbekannter Schuld-Grund"), text);
}

DebtReason debtReasonOf(const DebtCause& cause)
{
    // The variant has two alternatives, so a cause that is not ParentsMissing is NotRepresentable.
    return std::holds_alternative<ParentsMissing>(cause) ? DebtReason::parentsMissing : DebtReason::notRepresentable;
}

QString encodeRowRefs(const QList<RecordRef>& records)
{
    Json list = Json::array();
    for (const RecordRef& record : records) {
        list.push_back(Json::array({record.table.toStdString(), record.id.toStdString()}));
    }
    return QString::fromStdString(list.dump());
}

QList<RecordRef> decodeRowRefs(const QString& text)
{
    // With exceptions switched off, a syntax error yields a discarded value, which the check below
    // turns into the same FormatException as a wrong shape.
    const Json list = Json::parse(text.toStdString(), nullptr, false);
    const auto unreadable = [&] { return FormatException(QStringLiteral("Unlesbare Liste fehlender Eltern"), text); };
    if (list.is_discarded() || !list.is_array()) {
        throw unreadable();
    }
    QList<RecordRef> records;
    for (const Json& pair : list) {
        if (!pair.is_array() || pair.size() < 2 || !pair[0].is_string() || !pair[1].is_string()) {
            throw unreadable();
        }
        // The text has the table first, RecordRef the id first, so the pair is swapped: ["t","7"]
        // becomes id 7 in table t.
        records.append(
            {QString::fromStdString(pair[1].get<std::string>()), QString::fromStdString(pair[0].get<std::string>())});
    }
    return records;
}

}  // namespace sorvantik
