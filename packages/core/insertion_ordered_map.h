#pragma once

#include <QList>

#include <map>
#include <utility>

namespace sorvantik {

// A map that keeps its keys in the order they were first inserted (QMap sorts, QHash scatters);
// for groupings whose order is the order of first appearance. Replacing a value keeps its place.
// Keys need operator<.
template<typename K, typename V>
class InsertionOrderedMap
{
public:
    using Entry = std::pair<K, V>;

    bool contains(const K& key) const { return m_index.find(key) != m_index.end(); }
    qsizetype size() const noexcept { return m_entries.size(); }
    bool isEmpty() const noexcept { return m_entries.isEmpty(); }

    // The value of the key, or a default value when it is missing.
    V value(const K& key, const V& fallback = V()) const
    {
        const auto found = m_index.find(key);
        return found == m_index.end() ? fallback : m_entries.at(found->second).second;
    }

    // The value of the key, appended with a default value when missing.
    V& operator[](const K& key)
    {
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            return m_entries[found->second].second;
        }
        m_index.emplace(key, m_entries.size());
        m_entries.append(Entry{key, V()});
        return m_entries.last().second;
    }

    // The value of the key, or null when it is missing.
    const V* find(const K& key) const
    {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &m_entries.at(found->second).second;
    }

    void insert(const K& key, V value)
    {
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            m_entries[found->second].second = std::move(value);
            return;
        }
        m_index.emplace(key, m_entries.size());
        m_entries.append(Entry{key, std::move(value)});
    }

    // Removes the key; the others keep their order. Returns whether it was there.
    bool remove(const K& key)
    {
        const auto found = m_index.find(key);
        if (found == m_index.end()) {
            return false;
        }
        const qsizetype position = found->second;
        m_index.erase(found);
        m_entries.removeAt(position);
        for (auto& [indexedKey, index] : m_index) {
            if (index > position) {
                --index;
            }
        }
        return true;
    }

    QList<K> keys() const
    {
        QList<K> keys;
        keys.reserve(m_entries.size());
        for (const Entry& entry : m_entries) {
            keys.append(entry.first);
        }
        return keys;
    }

    QList<V> values() const
    {
        QList<V> values;
        values.reserve(m_entries.size());
        for (const Entry& entry : m_entries) {
            values.append(entry.second);
        }
        return values;
    }

    // The entries as (key, value) pairs in insertion order.
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    // Equal when both hold the same entries in the same order.
    friend bool operator==(const InsertionOrderedMap& a, const InsertionOrderedMap& b)
    {
        return a.m_entries == b.m_entries;
    }

private:
    QList<Entry> m_entries;
    std::map<K, qsizetype> m_index;
};

}  // namespace sorvantik
