/*
 * Converts outbox operations to and from text through one table, so the stored word and the
 * display name of an operation sit side by side. Reading has a tolerant form, which gives none,
 * and a strict form built on it, which throws.
 */
#include "packages/sync/outbox/outbox_operation.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

constexpr std::array<WireEntry<OutboxOperation>, 3> kOutboxOperationTable{{
    {OutboxOperation::insert, u"INSERT", u"insert"},
    {OutboxOperation::update, u"UPDATE", u"update"},
    {OutboxOperation::delete_, u"DELETE", u"delete"},
}};

}  // namespace

QString toWire(OutboxOperation operation)
{
    return QString::fromUtf16(enumEntry(kOutboxOperationTable, operation).wire);
}

template<>
std::optional<OutboxOperation> tryFromWire<OutboxOperation>(const QString& text)
{
    return enumFromWire(kOutboxOperationTable, text);
}

template<>
OutboxOperation fromWire<OutboxOperation>(const QString& text)
{
    if (auto operation = tryFromWire<OutboxOperation>(text)) {
        return *operation;
    }
    // Reached when the tolerant lookup found no row, so no fallback operation is ever assumed.
    throw StateError(QStringLiteral("Unbekannte Outbox-Operation"));
}

QString toString(OutboxOperation operation)
{
    return enumText(kOutboxOperationTable, u"OutboxOperation", operation);
}

}  // namespace sorvantik
