#include "packages/crypto/decrypt_notice.h"

#include <numeric>

namespace sorvantik {

namespace {

int sum(const QMap<QString, int>& counts)
{
    return std::accumulate(counts.cbegin(), counts.cend(), 0);
}

void setCount(QMap<QString, int>& counts, const QString& table, int rows)
{
    if (rows < 1) {
        counts.remove(table);
    } else {
        counts.insert(table, rows);
    }
}

size_t hashOf(const QMap<QString, int>& counts, size_t seed)
{
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        seed = qHashMulti(seed, it.key(), it.value());
    }
    return seed;
}

}  // namespace

int DecryptNotice::newerFormatRows() const
{
    return sum(m_newerFormat);
}

int DecryptNotice::foreignKeyRows() const
{
    return sum(m_foreignKey);
}

int DecryptNotice::unreadableRows() const
{
    return sum(m_unreadable);
}

DecryptNotice DecryptNotice::withTable(const QString& table, int foreignKeyRows, int newerFormatRows,
                                       int unreadableRows) const
{
    DecryptNotice next = *this;
    setCount(next.m_foreignKey, table, foreignKeyRows);
    setCount(next.m_newerFormat, table, newerFormatRows);
    setCount(next.m_unreadable, table, unreadableRows);
    return next;
}

size_t qHash(const DecryptNotice& notice, size_t seed)
{
    return qHashMulti(seed, hashOf(notice.newerFormat(), 0), hashOf(notice.foreignKey(), 0),
                      hashOf(notice.unreadable(), 0));
}

}  // namespace sorvantik
