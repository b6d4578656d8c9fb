#pragma once

#include "packages/core/async/watchable_value.h"
#include "packages/crypto/decrypt_notice.h"

#include <QString>

namespace sorvantik {

// The process-wide decrypt notice: reads report their skipped rows per table after each batch.
// Listeners hear of a report only when it changed the notice.
class DecryptNoticeStore : public WatchableValue<DecryptNotice>
{
public:
    DecryptNoticeStore()
        : WatchableValue<DecryptNotice>(DecryptNotice{})
    {
    }

    // Replaces the table's counts; zero counts clear the table.
    void report(int foreignKeyRows, int newerFormatRows, const QString& table)
    {
        report(foreignKeyRows, newerFormatRows, 0, table);
    }
    void report(int foreignKeyRows, int newerFormatRows, int unreadableRows, const QString& table)
    {
        setValue(value().withTable(table, foreignKeyRows, newerFormatRows, unreadableRows));
    }

    // Back to the empty notice, when one account's data is wiped for another.
    void reset() { setValue(DecryptNotice{}); }
};

// The one store of the process.
DecryptNoticeStore& decryptNotices();

}  // namespace sorvantik
