/*
 * Reads single members out of a decoded answer, leniently for the marks and the server time,
 * strictly for the refused mutations.
 */
#include "packages/core/app_error.h"
#include "packages/sync/record_json_text.h"
#include "packages/sync/sync_gateway.h"

namespace sorvantik {

std::optional<QString> SyncResponse::watermark() const
{
    return textMember(object, "watermark");
}

std::optional<QString> SyncResponse::nextCursor() const
{
    return textMember(object, "next_cursor");
}

SyncRecordJson SyncResponse::serverTimestamp() const
{
    // value() throws on anything but an object, so other answers yield null here.
    if (!object.is_object()) {
        return {};
    }
    return object.value("server_timestamp", SyncRecordJson());
}

QList<std::pair<QString, QString>> SyncResponse::rejections() const
{
    QList<std::pair<QString, QString>> rejected;
    if (!object.is_object()) {
        return rejected;
    }
    const auto found = object.find("rejected_mutations");
    if (found == object.end() || found->is_null()) {
        return rejected;
    }
    if (!found->is_object()) {
        throw FormatException(QStringLiteral("Sync: \u201Erejected_mutations\u201C ist kein Objekt."));
    }
    for (const auto& [id, reason] : found->items()) {
        // One reason that is not text fails the whole call, so a caller does not settle its outbox
        // from a partial list of refusals.
        if (!reason.is_string()) {
            throw FormatException(
                QStringLiteral("Sync: Ein Ablehnungsgrund in \u201Erejected_mutations\u201C ist kein Text."));
        }
        rejected.append({QString::fromStdString(id), QString::fromStdString(reason.get<std::string>())});
    }
    return rejected;
}

}  // namespace sorvantik
