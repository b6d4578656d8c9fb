#pragma once

#include "app/core/utils/decode_batch.h"
#include "app/core/utils/row_decrypt_cache.h"
#include "app/core/utils/tolerant_row_map.h"
#include "packages/crypto/secret_bytes.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>

namespace sorvantik {

// What crosses to a background worker: a copy of the key and the rows to decode, in order.
template<typename Row>
struct DecodeBatch
{
    std::shared_ptr<const SecretBytes> key;
    QList<Row> rows;
};

// Decoded rows from the cache where the stored row is unchanged; the misses in one batch, decoded
// directly below `inlineLimit` (or without a runner) and by the runner (a background worker)
// from there on. Decoded misses are cached, undecodable ones never, so they are tried again at
// the next read. One result per row, in order.
template<typename Row, typename Entity, typename IdOf>
QCoro::Task<QList<RowDecode<Entity>>> decodeThroughCache(
    RowDecryptCache<Row, Entity>& cache, QList<Row> rows, IdOf idOf,
    std::function<std::shared_ptr<const SecretBytes>()> key, QList<RowDecode<Entity>> (*decode)(DecodeBatch<Row>),
    const std::function<QCoro::Task<QList<RowDecode<Entity>>>(DecodeBatch<Row>)>& runner, qsizetype inlineLimit)
{
    QList<RowDecode<Entity>> results(rows.size(), RowUndecodable{});
    QList<qsizetype> missed;
    QList<Row> missedRows;
    // Cold, every row misses: grown step by step, the list would copy its large rows again and again.
    missed.reserve(rows.size());
    missedRows.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        if (std::optional<Entity> cached = cache.peek(idOf(row), row)) {
            results[i] = RowDecoded<Entity>{idOf(row), std::move(*cached)};
        } else {
            missed.append(i);
            missedRows.append(row);
        }
    }
    if (missed.isEmpty()) {
        co_return results;
    }
    DecodeBatch<Row> batch{key(), std::move(missedRows)};
    QList<RowDecode<Entity>> decoded;
    if (missed.size() < inlineLimit || !runner) {
        decoded = decode(std::move(batch));
    } else {
        auto running = runner(std::move(batch));
        decoded = co_await running;
    }
    for (qsizetype k = 0; k < missed.size(); ++k) {
        const qsizetype position = missed.at(k);
        if (const auto* ok = std::get_if<RowDecoded<Entity>>(&decoded.at(k))) {
            cache.put(ok->id, rows.at(position), ok->entity);
        }
        results[position] = decoded.at(k);
    }
    co_return results;
}

// Runs `decode` for every row with a service of its own built from the key; any error of a row
// makes that row undecodable.
template<typename Row, typename Entity, typename Service, typename Decode, typename IdOf>
QList<RowDecode<Entity>> decodeEach(const DecodeBatch<Row>& batch, Decode decode, IdOf idOf)
{
    const Service encryption(batch.key->bytes());
    QList<RowDecode<Entity>> results;
    results.reserve(batch.rows.size());
    for (const Row& row : batch.rows) {
        try {
            results.append(RowDecoded<Entity>{idOf(row), decode(encryption, row)});
        } catch (...) {
            results.append(RowUndecodable{idOf(row), std::current_exception()});
        }
    }
    return results;
}

// The decoded entities in order, moved out of the results; undecodable rows are skipped,
// counted, logged and reported under the table's label (as tolerantRowMap does).
template<typename Entity>
QList<Entity> decodedEntities(const QString& label, QList<RowDecode<Entity>> decoded)
{
    QList<Entity> entities;
    entities.reserve(decoded.size());
    RowSkipTally tally(label);
    for (RowDecode<Entity>& result : decoded) {
        if (auto* ok = std::get_if<RowDecoded<Entity>>(&result)) {
            entities.append(std::move(ok->entity));
        } else {
            const RowUndecodable& undecodable = std::get<RowUndecodable>(result);
            tally.skipped(undecodable.id, undecodable.error);
        }
    }
    tally.finish();
    return entities;
}

}  // namespace sorvantik
