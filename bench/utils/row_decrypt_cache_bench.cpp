#include "app/core/utils/row_decrypt_cache.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace sorvantik {
namespace {

struct Row
{
    QString cipher;
    qint64 updatedAt = 0;
    friend bool operator==(const Row&, const Row&) = default;
};

QStringList ids(qsizetype count)
{
    QStringList result;
    for (qsizetype i = 0; i < count; ++i) {
        result.append(QStringLiteral("row-%1").arg(i));
    }
    return result;
}

// A hit on a full cache: the time per lookup must not grow with the capacity.
void peekHit(benchmark::State& state)
{
    const qsizetype capacity = state.range(0);
    const QStringList keys = ids(capacity);
    RowDecryptCache<Row, int> cache(capacity);
    for (qsizetype i = 0; i < capacity; ++i) {
        cache.put(keys[i], {keys[i], 1}, int(i));
    }
    qsizetype i = 0;
    for (auto _ : state) {
        const QString& key = keys[i++ % capacity];
        benchmark::DoNotOptimize(cache.peek(key, {key, 1}));
    }
}
BENCHMARK(peekHit)->Arg(1000)->Arg(16000)->Arg(64000);

// A put into a full cache evicts the least recently used entry.
void putWithEviction(benchmark::State& state)
{
    const qsizetype capacity = state.range(0);
    const QStringList keys = ids(2 * capacity);
    RowDecryptCache<Row, int> cache(capacity);
    for (qsizetype i = 0; i < capacity; ++i) {
        cache.put(keys[i], {keys[i], 1}, int(i));
    }
    qsizetype i = capacity;
    for (auto _ : state) {
        const QString& key = keys[i++ % (2 * capacity)];
        cache.put(key, {key, 1}, 0);
    }
}
BENCHMARK(putWithEviction)->Arg(1000)->Arg(16000)->Arg(64000);

}  // namespace
}  // namespace sorvantik
