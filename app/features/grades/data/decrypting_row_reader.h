#pragma once

#include "app/core/database/connection/row_reader.h"
#include "app/core/utils/decode_batch.h"
#include "packages/core/app_error.h"
#include "packages/crypto/field_decryptor.h"

#include <QHash>
#include <QList>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// Builds the stored rows of a select and decrypts them on the worker while it steps through the
// result, so the main thread gets finished entities. The codec says how:
//   using Entity = ...;  void begin(const std::shared_ptr<const SqlColumns>&);
//   Stored read(sqlite3_stmt*)                 (a throw ends the statement: the schema broke)
//   Entity decode(const FieldDecryptor::Lease&, const Stored&)   (a throw makes the row undecodable)
//   static QString idOf(const Stored&)
//   static bool samePlace(const Entity&, const Entity&)   (narrowed watches: the columns that order
//                                                          the whole select are equal)
// Rows that do not decode are kept apart with their error, in order; what to do with them (skip and
// report, or fail the read) stays the repository's rule. Once the session's key is revoked the run
// stops decrypting, and `revoked()` tells the taker on the main thread to hand out nothing.
//
// A narrowed watch (reader_watch.h) keeps each whole run's entities with their rowids; a run over
// only the changed rows then merges them into that list here, on the worker: a changed row replaces
// its entity in place, a row the select no longer finds leaves the list. A row new to the result, one
// whose place in the order changed, one that does not decode, or a revoked key fail the merge, and the
// watch reads the whole select instead. That whole run may reuse the kept rows (reuseFrom): SQLite
// gives the order, and only the changed rows and those new to the result are built and decrypted.
template<typename Codec>
class DecryptingRowReader final : public RowReader
{
public:
    using Entity = typename Codec::Entity;

    // The entities of a whole or merged run, in query order, with each one's rowid. Read only by the
    // worker once made; shared with the main thread as const.
    struct Kept
    {
        QList<Entity> entities;
        QList<qint64> rowids;
        // Where each rowid stands, made by the first narrowed run that needs it.
        mutable std::optional<QHash<qint64, qsizetype>> at;

        const QHash<qint64, qsizetype>& positions() const
        {
            if (!at) {
                at.emplace();
                at->reserve(rowids.size());
                for (qsizetype i = 0; i < rowids.size(); ++i) {
                    at->insert(rowids.at(i), i);
                }
            }
            return *at;
        }
    };
    enum class Merge { none, unchanged, changed, failed };

    explicit DecryptingRowReader(std::shared_ptr<const FieldDecryptor> decryptor, Codec codec = {})
        : m_decryptor(std::move(decryptor))
        , m_codec(std::move(codec))
    {
    }

    // A whole run whose entities the next narrowed run merges into.
    void keepRows() { m_keep = true; }
    // A run over the rows `rowids` (the narrowed select), merged into `base`.
    void narrowTo(std::shared_ptr<const Kept> base, QList<qint64> rowids)
    {
        m_keep = true;
        m_base = std::move(base);
        m_changed = std::move(rowids);
    }
    // A run of the whole select that takes each row `base` holds and `rowids` (every row written since
    // `base` was read) does not name from `base`, as it is, instead of building and decrypting it again.
    void reuseFrom(std::shared_ptr<const Kept> base, QList<qint64> rowids)
    {
        narrowTo(std::move(base), std::move(rowids));
        m_reuse = true;
    }

    void begin(const std::shared_ptr<const SqlColumns>& columns, qsizetype expectedRows) override
    {
        if (m_keep) {
            m_keyColumn = columns->indexOf(QString::fromLatin1(kRowKeyColumn));
            if (m_keyColumn < 0) {
                throw StateError(QStringLiteral("Spalte fehlt im Ergebnis: ") + QString::fromLatin1(kRowKeyColumn));
            }
        }
        if (m_decryptor->isRevoked()) {
            return;
        }
        try {
            m_lease.emplace(m_decryptor->lease());
        } catch (...) {
            // Revoked between the look and the lease.
            return;
        }
        m_codec.begin(columns);
        m_entities.reserve(expectedRows);
        if (m_keep) {
            m_rowids.reserve(expectedRows);
        }
    }

    void row(sqlite3_stmt* statement) override
    {
        if (!m_lease) {
            return;
        }
        if (m_reuse) {
            const qint64 rowid = sqlite3_column_int64(statement, m_keyColumn);
            const QHash<qint64, qsizetype>& at = m_base->positions();
            if (const auto place = at.constFind(rowid); place != at.cend() && !m_changed.contains(rowid)) {
                // An unchanged row in another place (rows before it left or came) still changes the list.
                m_reusedMoved = m_reusedMoved || *place != m_entities.size();
                m_entities.append(m_base->entities.at(*place));
                m_rowids.append(rowid);
                return;
            }
        }
        const auto stored = m_codec.read(statement);
        try {
            m_entities.append(m_codec.decode(*m_lease, stored));
        } catch (...) {
            if (m_decryptor->isRevoked()) {
                // Nothing of this run reaches anyone; the rest need not be tried.
                m_lease.reset();
                return;
            }
            m_undecodable.append(RowUndecodable{Codec::idOf(stored), std::current_exception()});
            return;
        }
        if (m_keep) {
            const qint64 rowid = sqlite3_column_int64(statement, m_keyColumn);
            if (m_reuse && !m_reusedMoved) {
                // Built anew: a change unless it equals the kept row in the same place.
                const qsizetype index = m_entities.size() - 1;
                const QHash<qint64, qsizetype>& at = m_base->positions();
                const auto place = at.constFind(rowid);
                m_reusedMoved =
                    place == at.cend() || *place != index || !(m_base->entities.at(*place) == m_entities.last());
            }
            m_rowids.append(rowid);
        }
    }

    void finish() override
    {
        if (!m_keep) {
            return;
        }
        if (m_decryptor->isRevoked() || !m_undecodable.isEmpty()) {
            // Kept only whole and readable: the next run reads whole and meets the same rows.
            m_merge = m_base && !m_reuse ? Merge::failed : Merge::none;
            return;
        }
        if (!m_base) {
            m_kept = std::make_shared<const Kept>(Kept{m_entities, std::move(m_rowids), std::nullopt});
            return;
        }
        if (m_reuse) {
            const bool changed = m_reusedMoved || m_entities.size() != m_base->entities.size();
            m_kept = std::make_shared<const Kept>(Kept{m_entities, std::move(m_rowids), std::nullopt});
            m_merge = changed ? Merge::changed : Merge::unchanged;
            return;
        }
        mergeIntoBase();
    }

    // Main thread, once the run is back: true when the key went before or during the run.
    bool revoked() const { return m_decryptor->isRevoked(); }
    QList<Entity> takeEntities() { return std::move(m_entities); }
    const QList<RowUndecodable>& undecodable() const { return m_undecodable; }
    // A narrowed or reusing run's outcome (none for a whole run, and for a reusing one whose rows did not
    // all decode).
    Merge merge() const { return m_merge; }
    // What the next narrowed run merges into; none when this run cannot serve as its base.
    std::shared_ptr<const Kept> kept() const { return m_kept; }

private:
    // Named apart from merge(): a private overload of it would make the reader look unmergeable to the
    // watch (reader_watch.h asks for merge() from outside).
    void mergeIntoBase()
    {
        const QHash<qint64, qsizetype>& at = m_base->positions();
        QList<Entity> entities = m_base->entities;
        QList<qint64> rowids = m_base->rowids;
        QList<qsizetype> found;
        bool changed = false;
        for (qsizetype i = 0; i < m_entities.size(); ++i) {
            const auto place = at.constFind(m_rowids.at(i));
            if (place == at.cend() || !Codec::samePlace(entities.at(*place), m_entities.at(i))) {
                m_merge = Merge::failed;
                return;
            }
            found.append(*place);
            if (!(entities.at(*place) == m_entities.at(i))) {
                entities[*place] = std::move(m_entities[i]);
                changed = true;
            }
        }
        // Changed rows the narrowed select no longer finds left the result.
        QList<qsizetype> gone;
        for (const qint64 rowid : std::as_const(m_changed)) {
            const auto place = at.constFind(rowid);
            if (place != at.cend() && !found.contains(*place) && !gone.contains(*place)) {
                gone.append(*place);
            }
        }
        std::sort(gone.begin(), gone.end(), std::greater<>());
        for (const qsizetype place : std::as_const(gone)) {
            entities.removeAt(place);
            rowids.removeAt(place);
        }
        changed = changed || !gone.isEmpty();
        // Positions stay valid unless rows left.
        std::optional<QHash<qint64, qsizetype>> positions;
        if (gone.isEmpty()) {
            positions = at;
        }
        m_entities = entities;
        m_kept = std::make_shared<const Kept>(Kept{std::move(entities), std::move(rowids), std::move(positions)});
        m_merge = changed ? Merge::changed : Merge::unchanged;
    }

    std::shared_ptr<const FieldDecryptor> m_decryptor;
    Codec m_codec;
    std::optional<FieldDecryptor::Lease> m_lease;
    QList<Entity> m_entities;
    QList<RowUndecodable> m_undecodable;
    bool m_keep = false;
    int m_keyColumn = -1;
    QList<qint64> m_rowids;
    std::shared_ptr<const Kept> m_base;
    QList<qint64> m_changed;
    std::shared_ptr<const Kept> m_kept;
    Merge m_merge = Merge::none;
    bool m_reuse = false;
    // A reusing run met a row that was built anew, or a kept row in another place.
    bool m_reusedMoved = false;
};

}  // namespace sorvantik
