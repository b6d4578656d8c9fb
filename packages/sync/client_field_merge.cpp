/*
 * Merges an incoming record into the local row column by column. Open fields keep their local
 * value and clock, and other non-meta columns take the incoming value. The row starts as a copy of
 * the local one, so columns the record lacks survive, while the clock map starts empty.
 */
#include "packages/sync/client_field_merge.h"

#include "packages/sync/parsed_hlc.h"
#include "packages/sync/record_json_text.h"

namespace sorvantik {

ClientMergeResult mergeIncomingRecord(const SyncRecordJson& incoming, const FieldClockMap& localClocks,
                                      const SyncRecordJson& localRow, const ColumnSet& openFields,
                                      const std::optional<FieldClockMap>& incomingClocks)
{
    ClientMergeResult result{localRow, {}};
    for (const QString& column : openFields) {
        if (const auto clock = localClocks.find(column); clock != localClocks.end()) {
            result.clocks[column] = clock->second;
        }
    }
    for (const auto& [key, value] : incoming.items()) {
        const QString column = QString::fromStdString(key);
        if (metaColumns().contains(column) || openFields.contains(column)) {
            continue;
        }
        result.row[key] = value;
        if (incomingClocks) {
            // A column without an incoming clock ends up with none, even if localClocks had one.
            if (const auto clock = incomingClocks->find(column); clock != incomingClocks->end()) {
                result.clocks[column] = clock->second;
            }
        }
    }
    if (const auto incomingUpdatedAt = textMember(incoming, "updated_at")) {
        // With open fields, an equal or older stamp leaves the local updated_at in place.
        const bool take =
            openFields.empty()
            || ParsedHlc::parse(incomingUpdatedAt).compareTo(ParsedHlc::parse(textMember(localRow, "updated_at"))) > 0;
        if (take) {
            result.row["updated_at"] = incomingUpdatedAt->toStdString();
        }
    }
    return result;
}

}  // namespace sorvantik
