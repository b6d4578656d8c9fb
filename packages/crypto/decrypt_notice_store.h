#pragma once

#include "packages/crypto/decrypt_notice.h"

#include <QString>

#include <functional>
#include <vector>

namespace sorvantik {

// The process-wide decrypt notice: reads report their skipped rows per table after each batch.
class DecryptNoticeStore
{
public:
    using Listener = std::function<void()>;

    const DecryptNotice& value() const noexcept { return m_value; }

    // Replaces the table's counts; listeners hear of it only when the notice changed.
    void report(int foreignKeyRows, int newerFormatRows, const QString& table);
    // Back to the empty notice, when one account's data is wiped for another.
    void reset();

    // Returns the id that removes the listener again.
    int addListener(Listener listener);
    void removeListener(int id);

private:
    void set(DecryptNotice next);

    DecryptNotice m_value;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextId = 1;
};

// The one store of the process.
DecryptNoticeStore& decryptNotices();

}  // namespace sorvantik
