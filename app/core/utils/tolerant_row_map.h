#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <type_traits>
#include <utility>

namespace sorvantik {

// Counts and logs the rows of one read that did not decode, and publishes them as decrypt notices
// of the table: under foreign key material, in a newer cipher text version, or unreadable (a
// damaged cipher, a value that does not decode).
class RowSkipTally
{
public:
    explicit RowSkipTally(QString label);

    void skipped(const QString& rowId, std::exception_ptr error);
    // Warns once per kind and reports the table's counts (also zeros, which clear a notice).
    void finish() const;

private:
    QString m_label;
    QStringList m_foreignKeyIds;
    QList<int> m_newerVersions;
    int m_corrupt = 0;
    int m_foreign = 0;
    int m_newer = 0;
    int m_other = 0;
};

// Decodes every row and leaves out the ones that fail, in row order. No row failure reaches
// the caller or the error reporter: undecryptable rows are expected after a key change or on
// an old app version, and they heal at their next write.
template<typename Rows, typename Decode, typename IdOf>
auto tolerantRowMap(const QString& label, const Rows& rows, Decode&& decode, IdOf&& idOf)
    -> QList<std::decay_t<std::invoke_result_t<Decode&, decltype(*std::begin(rows))>>>
{
    QList<std::decay_t<std::invoke_result_t<Decode&, decltype(*std::begin(rows))>>> result;
    RowSkipTally tally(label);
    for (const auto& row : rows) {
        try {
            result.append(decode(row));
        } catch (...) {
            tally.skipped(idOf(row), std::current_exception());
        }
    }
    tally.finish();
    return result;
}

}  // namespace sorvantik
