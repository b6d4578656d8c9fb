#pragma once

#include "packages/crypto/data_encryption_service.h"
#include "packages/sync/record_ref.h"
#include "packages/sync/sync_record_json.h"

#include <QList>
#include <QString>

namespace sorvantik {

// The tier-2 columns, stored in clear on the device, travel as field cipher text bound to their
// record and "table.column": a cipher text moved to another record or column does not open.
class SyncFieldCrypto
{
public:
    // The row as it is sent. A table without tier-2 columns (or unknown to the contract) keeps its
    // row as it is; otherwise every tier-2 value that is not null becomes the cipher text of its
    // text form ("true"/"false", the decimal number, the text), each under a fresh nonce. An
    // encryption failure is passed on.
    static SyncRecordJson encryptOutbound(const QString& table, SyncRecordJson row,
                                          const DataEncryptionService& encryption, const QString& recordId);

    // Opens the tier-2 values of every section of an answer in place and gives them their kind
    // again (text, decimal integer, "true" as the only true). An element of which any value does
    // not open or convert is taken out of its section and listed; elements without a text key and
    // values that are null, empty or not text stay as they are.
    static QList<RecordRef> decryptResponse(SyncRecordJson& body, const DataEncryptionService& encryption);
};

}  // namespace sorvantik
