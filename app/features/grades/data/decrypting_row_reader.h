#pragma once

#include "app/core/database/connection/row_reader.h"
#include "app/core/utils/decode_batch.h"
#include "packages/crypto/field_decryptor.h"

#include <QList>

#include <exception>
#include <memory>
#include <optional>

namespace sorvantik {

// Builds the stored rows of a select and decrypts them on the worker while it steps through the
// result, so the main thread gets finished entities. The codec says how:
//   using Entity = ...;  void begin(const std::shared_ptr<const SqlColumns>&);
//   Stored read(sqlite3_stmt*)                 (a throw ends the statement: the schema broke)
//   Entity decode(const FieldDecryptor::Lease&, const Stored&)   (a throw makes the row undecodable)
//   static QString idOf(const Stored&)
// Rows that do not decode are kept apart with their error, in order; what to do with them (skip and
// report, or fail the read) stays the repository's rule. Once the session's key is revoked the run
// stops decrypting, and `revoked()` tells the taker on the main thread to hand out nothing.
template<typename Codec>
class DecryptingRowReader final : public RowReader
{
public:
    using Entity = typename Codec::Entity;

    explicit DecryptingRowReader(std::shared_ptr<const FieldDecryptor> decryptor, Codec codec = {})
        : m_decryptor(std::move(decryptor))
        , m_codec(std::move(codec))
    {
    }

    void begin(const std::shared_ptr<const SqlColumns>& columns, qsizetype expectedRows) override
    {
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
    }

    void row(sqlite3_stmt* statement) override
    {
        if (!m_lease) {
            return;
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
        }
    }

    // Main thread, once the run is back: true when the key went before or during the run.
    bool revoked() const { return m_decryptor->isRevoked(); }
    QList<Entity> takeEntities() { return std::move(m_entities); }
    const QList<RowUndecodable>& undecodable() const { return m_undecodable; }

private:
    std::shared_ptr<const FieldDecryptor> m_decryptor;
    Codec m_codec;
    std::optional<FieldDecryptor::Lease> m_lease;
    QList<Entity> m_entities;
    QList<RowUndecodable> m_undecodable;
};

}  // namespace sorvantik
