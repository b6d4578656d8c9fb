#include "packages/crypto/decrypt_notice_store.h"

#include <algorithm>

namespace sorvantik {

void DecryptNoticeStore::report(int foreignKeyRows, int newerFormatRows, const QString& table)
{
    set(m_value.withTable(table, foreignKeyRows, newerFormatRows));
}

void DecryptNoticeStore::reset()
{
    set(DecryptNotice{});
}

int DecryptNoticeStore::addListener(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void DecryptNoticeStore::removeListener(int id)
{
    const auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                 [id](const auto& entry) { return entry.first == id; });
    if (it != m_listeners.end()) {
        m_listeners.erase(it);
    }
}

void DecryptNoticeStore::set(DecryptNotice next)
{
    if (next == m_value) {
        return;
    }
    m_value = std::move(next);
    // A listener may remove itself or others while we notify.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        listener();
    }
}

DecryptNoticeStore& decryptNotices()
{
    static DecryptNoticeStore store;
    return store;
}

}  // namespace sorvantik
