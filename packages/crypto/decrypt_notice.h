#pragma once

#include <QHash>
#include <QMap>
#include <QString>

namespace sorvantik {

// Rows per table that reads skipped because they need a newer release or another data key, or
// because they are damaged (a cipher that fails its check, a value that does not decode). Only
// positive counts are kept.
class DecryptNotice
{
public:
    DecryptNotice() = default;

    const QMap<QString, int>& newerFormat() const noexcept { return m_newerFormat; }
    const QMap<QString, int>& foreignKey() const noexcept { return m_foreignKey; }
    const QMap<QString, int>& unreadable() const noexcept { return m_unreadable; }

    int newerFormatRows() const;
    int foreignKeyRows() const;
    int unreadableRows() const;
    bool isEmpty() const { return m_newerFormat.isEmpty() && m_foreignKey.isEmpty() && m_unreadable.isEmpty(); }

    // A copy with the table's counts replaced; a count below 1 removes the table's entry.
    DecryptNotice withTable(const QString& table, int foreignKeyRows, int newerFormatRows,
                            int unreadableRows = 0) const;

    friend bool operator==(const DecryptNotice&, const DecryptNotice&) = default;

private:
    QMap<QString, int> m_newerFormat;
    QMap<QString, int> m_foreignKey;
    QMap<QString, int> m_unreadable;
};

size_t qHash(const DecryptNotice& notice, size_t seed = 0);

}  // namespace sorvantik
