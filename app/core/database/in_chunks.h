#pragma once

#include <QList>

#include <algorithm>
#include <span>

namespace sorvantik {

// Lists of ids and rows go into IN lists and batches in chunks of this size.
inline constexpr qsizetype kChunkSize = 500;

// The consecutive parts of a list with at most `size` elements each (the last may be shorter), made
// one by one while iterating; an empty list gives none. The parts are views into the list.
template<typename T>
class Chunks
{
public:
    class iterator
    {
    public:
        iterator(const QList<T>* list, qsizetype offset, qsizetype size)
            : m_list(list)
            , m_offset(offset)
            , m_size(size)
        {
        }
        std::span<const T> operator*() const
        {
            const qsizetype length = std::min(m_size, m_list->size() - m_offset);
            return std::span<const T>(m_list->constData() + m_offset, std::size_t(length));
        }
        iterator& operator++()
        {
            m_offset = std::min(m_offset + m_size, m_list->size());
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_offset == b.m_offset; }

    private:
        const QList<T>* m_list;
        qsizetype m_offset;
        qsizetype m_size;
    };

    Chunks(const QList<T>& list, qsizetype size)
        : m_list(&list)
        , m_size(size)
    {
    }
    iterator begin() const { return iterator(m_list, 0, m_size); }
    iterator end() const { return iterator(m_list, m_list->size(), m_size); }

private:
    const QList<T>* m_list;
    qsizetype m_size;
};

// The list must outlive the iteration.
template<typename T>
Chunks<T> inChunks(const QList<T>& list, qsizetype size = kChunkSize)
{
    return Chunks<T>(list, size);
}

}  // namespace sorvantik
