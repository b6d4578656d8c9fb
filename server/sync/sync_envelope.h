#pragma once

#include "server/sync/wire_mutation.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sorvantik::server {

// A position text "<epoch>:<seq>" (watermark and cursor).
struct SyncMark
{
    QString epoch;
    qint64 seq = 0;

    static std::optional<SyncMark> parse(const QString& text);
    QString text() const { return epoch + QLatin1Char(':') + QString::number(seq); }
};

// The body of POST /sync/, its shape checked.
struct SyncEnvelope
{
    QString clientId;
    std::optional<QString> watermark;  // none: a full pull
    std::optional<QString> cursor;
    std::vector<WireMutation> mutations;  // each with text "id" and "record_id"
    int formatVersion = 0;
    qint64 conflictAck = 0;
    bool restoreReplay = false;
    nlohmann::ordered_json refetch;     // {table: [ids]}, or null
    nlohmann::ordered_json debtCounts;  // [{event, table, amount}], or null

    // Throws HttpFailure 400 "bad_envelope" when the body is no object, a required key is
    // missing, or a key has the wrong type or too many entries; 426 "format_unsupported" for a
    // format number beyond int.
    static SyncEnvelope parse(const QByteArray& body);
};

}  // namespace sorvantik::server
