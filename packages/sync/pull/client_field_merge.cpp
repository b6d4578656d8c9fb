/*
 * Merges one pulled record into its local row, column by column, and builds the matching field
 * clocks. The local row becomes the result, incoming members then overwrite it, and the change
 * time is settled last.
 */
#include "packages/sync/pull/client_field_merge.h"

#include "packages/sync/clock/parsed_hlc.h"
#include "packages/sync/record_json_text.h"

namespace sorvantik {

ClientMergeResult mergeIncomingRecord(const SyncRecordJson& incoming, const FieldClockMap& localClocks,
                                      SyncRecordJson localRow, const ColumnSet& openFields,
                                      const std::optional<FieldClockMap>& incomingClocks)
{
    // The local "updated_at" is compared below, after the row has become the result.
    const std::optional<QString> localUpdatedAt =
        openFields.empty() ? std::nullopt : textMember(localRow, "updated_at");
    ClientMergeResult result{std::move(localRow), {}};
    // Only open columns keep a local clock. The clock of any other column comes from the incoming
    // record or is absent from the result.
    for (const QString& column : openFields) {
        if (const auto clock = localClocks.find(column); clock != localClocks.end()) {
            result.clocks[column] = clock->second;
        }
    }
    // The loop runs over the incoming members, so a column the record leaves out keeps its local
    // value, and an incoming clock for such a column is ignored.
    for (const auto& [key, value] : incoming.items()) {
        const QString column = QString::fromStdString(key);
        if (metaColumns().contains(column) || openFields.contains(column)) {
            continue;
        }
        result.row[key] = value;
        if (incomingClocks) {
            if (const auto clock = incomingClocks->find(column); clock != incomingClocks->end()) {
                result.clocks[column] = clock->second;
            }
        }
    }
    if (const auto incomingUpdatedAt = textMember(incoming, "updated_at")) {
        const bool take =
            openFields.empty() || ParsedHlc::parse(incomingUpdatedAt).compareTo(ParsedHlc::parse(localUpdatedAt)) > 0;
        if (take) {
            result.row["updated_at"] = incomingUpdatedAt->toStdString();
        }
    }
    return result;
}

}  // namespace sorvantik
