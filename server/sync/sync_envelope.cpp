/*
 * Turns the raw bytes of a sync request into a checked envelope, or throws at the first rule that
 * fails. EnvelopeReader splits the body: mutations go into their own list, the other members stay
 * in a JSON rest that is checked here key by key. Later code indexes refetch and debt_counts
 * without testing them again, so a check loosened here moves the failure into the write
 * transaction.
 */
#include "server/sync/sync_envelope.h"

#include "server/http/http_failure.h"
#include "server/http/wire_json.h"
#include "server/sync/envelope_reader.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// Counted over the tables together, not for each: 300 ids in one table and 201 in another make 501
// and are refused.
constexpr std::size_t kMaxRefetchIds = 500;
constexpr std::size_t kMaxCounts = 128;

[[noreturn]] void bad()
{
    throw HttpFailure(400, QStringLiteral("bad_envelope"));
}

// A key that is present with null passes here; whether null is allowed is for the caller to judge.
// The reference points into the body and lives as long as it does.
const Json& required(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end()) {
        bad();
    }
    return *it;
}

QString text(const Json& value)
{
    if (!value.is_string()) {
        bad();
    }
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> textOrNull(const Json& value)
{
    return value.is_null() ? std::nullopt : std::optional<QString>(text(value));
}

}  // namespace

// Eighteen digits stay below the qint64 maximum, so the number cannot overflow.
// "00000000000000ab:42" gives seq 42; capital hex digits or a minus sign give none.
std::optional<SyncMark> SyncMark::parse(const QString& text)
{
    static const QRegularExpression kShape(QStringLiteral("^([0-9a-f]{16}):(\\d{1,18})$"));
    const auto match = kShape.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return SyncMark{match.captured(1), match.captured(2).toLongLong()};
}

SyncEnvelope SyncEnvelope::parse(const QByteArray& body)
{
    EnvelopeReader reader(EnvelopeReader::Root::envelope);
    if (!reader.read(std::string_view(body.constData(), std::size_t(body.size())))) {
        bad();
    }
    const Json& json = reader.rest;
    SyncEnvelope envelope;
    envelope.clientId = text(required(json, "client_id"));
    envelope.watermark = textOrNull(required(json, "watermark"));
    envelope.cursor = textOrNull(required(json, "cursor"));
    if (!reader.mutationsPresent || !reader.mutationsAreArray || reader.mutationsTooMany || reader.mutationNotObject) {
        bad();
    }
    // Rejections are keyed by mutation id, so a mutation without a text id could not be answered
    // for.
    for (const WireMutation& mutation : reader.mutations) {
        if (!mutation.textOf(mutation.id) || !mutation.textOf(mutation.recordId)) {
            bad();
        }
    }
    envelope.mutations = std::move(reader.mutations);
    const Json& format = required(json, "format_version");
    // The format is an integer: a fraction (8.5, 8.0) is a malformed envelope, not an unknown format.
    // Only an integer too long for 64 bits arrives as a floating-point number and stays an integer.
    if (!format.is_number()
        || (format.is_number_float()
            && !(std::isfinite(format.get<double>()) && std::trunc(format.get<double>()) == format.get<double>()
                 && std::abs(format.get<double>()) >= 9.2e18))) {
        bad();
    }
    // A number beyond int is no format this server knows, not a small one cut to fit.
    const auto formatVersion = integerIn(format, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // 3000000000 is an integer beyond int and ends here with 426, while 8.5 has already ended with
    // 400.
    if (!formatVersion) {
        throw HttpFailure(426, QStringLiteral("format_unsupported"));
    }
    envelope.formatVersion = int(*formatVersion);
    // Both versions must be present as text, but their values are not kept.
    text(required(json, "schema_version"));
    text(required(json, "app_version"));
    if (const auto ack = json.find("conflict_ack"); ack != json.end()) {
        const auto value = integerIn(*ack, 0, std::numeric_limits<qint64>::max());
        if (!value) {
            bad();
        }
        envelope.conflictAck = *value;
    }
    if (const auto replay = json.find("restore_replay"); replay != json.end()) {
        if (!replay->is_boolean()) {
            bad();
        }
        envelope.restoreReplay = replay->get<bool>();
    }
    if (const auto refetch = json.find("refetch"); refetch != json.end()) {
        if (!refetch->is_object()) {
            bad();
        }
        // Repeated ids count each time they appear.
        std::size_t ids = 0;
        for (const auto& [table, list] : refetch->items()) {
            if (!list.is_array()) {
                bad();
            }
            for (const Json& id : list) {
                text(id);
            }
            ids += list.size();
        }
        if (ids > kMaxRefetchIds) {
            bad();
        }
        envelope.refetch = *refetch;
    }
    if (const auto counts = json.find("debt_counts"); counts != json.end()) {
        if (!counts->is_array() || counts->size() > kMaxCounts) {
            bad();
        }
        for (const Json& count : *counts) {
            // The object test has to come first, because value() throws on anything else. A
            // missing member reads as null and so fails its type test.
            if (!count.is_object() || !count.value("event", Json()).is_string()
                || !count.value("table", Json()).is_string()
                || !integerIn(count.value("amount", Json()), 0, std::numeric_limits<int>::max())) {
                bad();
            }
        }
        envelope.debtCounts = *counts;
    }
    return envelope;
}

}  // namespace sorvantik::server
