#pragma once

#include <QHash>
#include <QString>

#include <list>
#include <optional>
#include <utility>

namespace sorvantik {

// Decoded rows by id, so an unchanged row is decrypted only once. An entry is used only while
// the stored row is equal in every column (a changed updated_at decodes again). Least recently
// used entries go first once the capacity is exceeded; lookups and evictions are O(1).
template<typename Row, typename Entity, typename Key = QString>
class RowDecryptCache
{
public:
    static constexpr qsizetype defaultCapacity = 16000;

    explicit RowDecryptCache(qsizetype capacity = defaultCapacity)
        : m_capacity(capacity)
    {
    }

    // The cached entity when the row is unchanged (and marks it as used); a stale entry is dropped.
    std::optional<Entity> peek(const Key& id, const Row& row)
    {
        const auto found = m_index.constFind(id);
        if (found == m_index.cend()) {
            return std::nullopt;
        }
        const auto entry = found.value();
        if (!(entry->row == row)) {
            m_entries.erase(entry);
            m_index.erase(found);
            return std::nullopt;
        }
        // Splicing keeps the iterator in the index valid.
        m_entries.splice(m_entries.end(), m_entries, entry);
        return entry->entity;
    }

    void put(const Key& id, Row row, Entity entity)
    {
        if (const auto found = m_index.constFind(id); found != m_index.cend()) {
            m_entries.erase(found.value());
            m_index.erase(found);
        }
        m_entries.push_back(Entry{id, std::move(row), std::move(entity)});
        m_index.insert(id, std::prev(m_entries.end()));
        if (m_index.size() > m_capacity) {
            m_index.remove(m_entries.front().id);
            m_entries.pop_front();
        }
    }

    // The cached entity, or the decoded one (then cached). A failing decode caches nothing.
    template<typename Decode>
    Entity resolve(const Key& id, const Row& row, Decode&& decode)
    {
        if (std::optional<Entity> cached = peek(id, row)) {
            return std::move(*cached);
        }
        Entity entity = std::forward<Decode>(decode)();
        put(id, row, entity);
        return entity;
    }

    qsizetype size() const noexcept { return m_index.size(); }
    bool contains(const Key& id) const { return m_index.contains(id); }

private:
    struct Entry
    {
        Key id;
        Row row;
        Entity entity;
    };

    qsizetype m_capacity;
    std::list<Entry> m_entries;  // least recently used first
    QHash<Key, typename std::list<Entry>::iterator> m_index;
};

}  // namespace sorvantik
