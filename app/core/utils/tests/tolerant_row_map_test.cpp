/*
 * Tests how a read gets past rows that do not decode, how decoded rows are cached, and how a batch
 * decodes inline. The tally tests map rows whose decode returns or throws, then compare the
 * surviving values, the captured log lines and the counts in the notice store. That store and Qt's
 * message handler are shared between tests, so each tally test resets the store first and holds a
 * LogCapture while it maps. The cache tests each work on a cache of their own.
 */
#include "app/core/utils/decode_batch.h"
#include "app/core/utils/row_decrypt_cache.h"
#include "app/core/utils/tolerant_row_map.h"
#include "packages/core/app_error.h"
#include "packages/crypto/decrypt_failure.h"
#include "packages/crypto/decrypt_notice_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace sorvantik {
namespace {

// A stored row: its id and what decoding it does.
struct Row
{
    QString id;
    std::function<QString()> decode;
};

QString idOf(const Row& row)
{
    return row.id;
}

// Decodes to "Wert " plus the id, so the expected lists show which rows survived and in which
// order.
Row readable(const QString& id)
{
    return {id, [id] { return QStringLiteral("Wert ") + id; }};
}

// Throws only when decoded, so inside the try block of tolerantRowMap; the outcome picks the
// branch of the tally.
Row failing(const QString& id, DecryptOutcome outcome)
{
    return {id, [outcome]() -> QString { throw DecryptFailure(outcome); }};
}

// Collects the log lines of one test.
class LogCapture
{
public:
    // Qt takes a plain function pointer as its handler, so the lines and the previous handler are
    // static. Only one capture may live at a time: a nested one would clear the lines and save
    // handle as its own predecessor.
    LogCapture()
    {
        s_lines = {};
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    QStringList warnings() const { return s_lines.value(QtWarningMsg); }
    QStringList debugs() const { return s_lines.value(QtDebugMsg); }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        s_lines[type].append(message);
    }
    static inline QHash<int, QStringList> s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

QList<QString> mapRows(const QString& label, const QList<Row>& rows)
{
    return tolerantRowMap(
        label, rows, [](const Row& row) { return row.decode(); }, &idOf);
}

TEST(TolerantRowMapTest, SkipsARowUnderForeignKeyMaterialAndReportsIt)
{
    decryptNotices().reset();
    LogCapture log;
    const QList<QString> entities =
        mapRows(QStringLiteral("students"),
                {readable(QStringLiteral("a")),
                 failing(QStringLiteral("b"), DecryptForeignKey{QStringLiteral("00ff00ff00ff00ff")}),
                 readable(QStringLiteral("c"))});

    EXPECT_EQ(entities, (QList<QString>{QStringLiteral("Wert a"), QStringLiteral("Wert c")}));
    EXPECT_EQ(log.warnings(),
              (QStringList{QStringLiteral("[crypto] students: Zeilen übersprungen – unbekannter Schlüssel oder "
                                          "beschädigter Text (00ff00ff00ff00ff)"),
                           QStringLiteral("[crypto] students: unlesbare Zeile(n) übersprungen (heilen beim nächsten "
                                          "Write)")}));
    EXPECT_TRUE(log.debugs().isEmpty());
    EXPECT_EQ(decryptNotices().value().foreignKey(), (QMap<QString, int>{{QStringLiteral("students"), 1}}));
    EXPECT_TRUE(decryptNotices().value().newerFormat().isEmpty());
}

TEST(TolerantRowMapTest, CountsEachKindAndNamesKeysAndVersionsOnce)
{
    decryptNotices().reset();
    LogCapture log;
    const QString keyA = QStringLiteral("aaaaaaaaaaaaaaaa");
    const QString keyB = QStringLiteral("bbbbbbbbbbbbbbbb");
    // Rows 1 to 3 count as foreign, 4 to 6 as newer, 7 as corrupt, 8 and 9 as other. Row 9 carries
    // DecryptOk, which is unreadable here because it arrived as a failure.
    const QList<QString> entities =
        mapRows(QStringLiteral("grades"),
                {failing(QStringLiteral("1"), DecryptForeignKey{keyA}),
                 failing(QStringLiteral("2"), DecryptForeignKey{keyB}),
                 failing(QStringLiteral("3"), DecryptForeignKey{keyA}),
                 failing(QStringLiteral("4"), DecryptUnsupportedFormat{3}),
                 failing(QStringLiteral("5"), DecryptUnsupportedFormat{2}),
                 failing(QStringLiteral("6"), DecryptUnsupportedFormat{3}),
                 failing(QStringLiteral("7"), DecryptCorrupt{QStringLiteral("Tag passt nicht")}),
                 {QStringLiteral("8"), []() -> QString { throw FormatException(QStringLiteral("Keine Zahl")); }},
                 failing(QStringLiteral("9"), DecryptOk{QStringLiteral("x")}),
                 readable(QStringLiteral("10"))});

    EXPECT_EQ(entities, (QList<QString>{QStringLiteral("Wert 10")}));
    // Only rows 7 to 9 are logged one by one with their id; foreign and newer rows appear in the
    // warnings alone.
    EXPECT_EQ(log.debugs(), (QStringList{QStringLiteral("[crypto] grades: Zeile INTEGRITÄTSFEHLER (id=7)"),
                                         QStringLiteral("[crypto] grades: Zeile unlesbar übersprungen (id=8)"),
                                         QStringLiteral("[crypto] grades: Zeile unlesbar übersprungen (id=9)")}));
    // Keys and versions keep the order of first sight: row 3 repeats keyA and row 6 repeats
    // version 3, so the versions read 3, 2 and are not sorted.
    EXPECT_EQ(
        log.warnings(),
        (QStringList{QStringLiteral("[crypto] grades: Zeilen übersprungen – unbekannter Schlüssel oder "
                                    "beschädigter Text (aaaaaaaaaaaaaaaa, bbbbbbbbbbbbbbbb)"),
                     QStringLiteral("[crypto] grades: Zeilen in einer NEUEREN Chiffrat-Version übersprungen "
                                    "(3, 2, diese App kennt 1). Die Daten sind in Ordnung – diese App ist zu alt."),
                     QStringLiteral("[crypto] grades: unlesbare Zeile(n) übersprungen (heilen beim nächsten "
                                    "Write)")}));
    // Rows are counted, not distinct keys: two keys over three rows give 3.
    EXPECT_EQ(decryptNotices().value().foreignKey(), (QMap<QString, int>{{QStringLiteral("grades"), 3}}));
    EXPECT_EQ(decryptNotices().value().newerFormat(), (QMap<QString, int>{{QStringLiteral("grades"), 3}}));
}

TEST(TolerantRowMapTest, AReadWithoutFailuresClearsTheTablesNotice)
{
    // Seeds notices for two tables, so that clearing one can be told from emptying the whole
    // store: the students notice must remain.
    decryptNotices().reset();
    decryptNotices().report(2, 1, QStringLiteral("assessments"));
    decryptNotices().report(1, 0, QStringLiteral("students"));
    LogCapture log;
    const QList<QString> entities =
        mapRows(QStringLiteral("assessments"), {readable(QStringLiteral("a")), readable(QStringLiteral("b"))});

    EXPECT_EQ(entities.size(), 2);
    EXPECT_TRUE(log.warnings().isEmpty());
    EXPECT_EQ(decryptNotices().value().foreignKey(), (QMap<QString, int>{{QStringLiteral("students"), 1}}));
    EXPECT_TRUE(decryptNotices().value().newerFormat().isEmpty());
    // The store outlives the test, so no notice is left behind for the next one.
    decryptNotices().reset();
}

// A stored row with several columns; any change must decode again.
struct StoredRow
{
    QString cipher;
    qint64 updatedAt = 0;
    friend bool operator==(const StoredRow&, const StoredRow&) = default;
};

QString key(int i)
{
    return QStringLiteral("row-%1").arg(i);
}

TEST(RowDecryptCacheTest, EvictsTheLeastRecentlyUsedEntry)
{
    RowDecryptCache<StoredRow, int> cache;
    // 16000 entries fit without an eviction, and the next put leaves the size at 16000: that is
    // the capacity.
    for (int i = 0; i < 16000; ++i) {
        cache.put(key(i), {key(i), 1}, i);
    }
    EXPECT_EQ(cache.size(), 16000);
    // A hit makes row 0 the most recently used, so row 1 goes first.
    EXPECT_EQ(cache.peek(key(0), {key(0), 1}), 0);
    // From the oldest use on, the order is now 1, 2, up to 15999, then 0. This put drops row 1,
    // and the put of 16001 drops row 2.
    cache.put(key(16000), {key(16000), 1}, 16000);
    EXPECT_EQ(cache.size(), 16000);
    EXPECT_FALSE(cache.contains(key(1)));
    EXPECT_TRUE(cache.contains(key(0)));
    cache.put(key(16001), {key(16001), 1}, 16001);
    EXPECT_FALSE(cache.contains(key(2)));
    EXPECT_TRUE(cache.contains(key(0)));

    // Putting an id again moves it to the end instead of adding a second entry.
    cache.put(key(3), {key(3), 2}, 33);
    cache.put(key(16002), {key(16002), 1}, 16002);
    EXPECT_TRUE(cache.contains(key(3)));
    // Row 4 is the oldest now that 3 has moved; had 3 kept its place, it would have gone instead.
    EXPECT_FALSE(cache.contains(key(4)));
    EXPECT_EQ(cache.peek(key(3), {key(3), 2}), 33);
}

TEST(RowDecryptCacheTest, AChangedRowMissesAndDropsTheOldEntry)
{
    RowDecryptCache<StoredRow, QString> cache;
    cache.put(QStringLiteral("a"), {QStringLiteral("c1"), 10}, QStringLiteral("Anna"));
    EXPECT_FALSE(cache.peek(QStringLiteral("a"), {QStringLiteral("c1"), 11}));
    EXPECT_FALSE(cache.contains(QStringLiteral("a")));
    // The mismatch erased the entry, so even the row it was stored for misses now.
    EXPECT_FALSE(cache.peek(QStringLiteral("a"), {QStringLiteral("c1"), 10}));

    cache.put(QStringLiteral("b"), {QStringLiteral("c1"), 10}, QStringLiteral("Ben"));
    // Here updatedAt is equal and the cipher differs: a change in either column is enough for a
    // miss.
    EXPECT_FALSE(cache.peek(QStringLiteral("b"), {QStringLiteral("c2"), 10}));
    EXPECT_EQ(cache.size(), 0);
}

TEST(RowDecryptCacheTest, ResolveDecodesOnlyOnAMissAndCachesNoFailure)
{
    RowDecryptCache<StoredRow, QString> cache;
    int decodes = 0;
    const StoredRow row{QStringLiteral("c"), 1};
    const auto decode = [&] {
        ++decodes;
        return QStringLiteral("Anna");
    };
    EXPECT_EQ(cache.resolve(QStringLiteral("a"), row, decode), QStringLiteral("Anna"));
    EXPECT_EQ(cache.resolve(QStringLiteral("a"), row, decode), QStringLiteral("Anna"));
    EXPECT_EQ(decodes, 1);

    const StoredRow changed{QStringLiteral("c"), 2};
    // The changed row misses and is decoded; the exception passes through to the caller, and the
    // value of the old row is gone as well.
    EXPECT_THROW(cache.resolve(QStringLiteral("a"), changed,
                               []() -> QString { throw DecryptFailure(DecryptCorrupt{QStringLiteral("Tag")}); }),
                 DecryptFailure);
    EXPECT_FALSE(cache.contains(QStringLiteral("a")));
}

TEST(DecodeBatchTest, InlineDecodeRunsAtOnce)
{
    bool ran = false;
    auto task = inlineDecode(
        [&](QList<int> rows) {
            ran = true;
            QList<RowDecode<int>> decoded;
            for (int row : rows) {
                // A negative row plays the undecodable one. It keeps its place in the result, so
                // 1, -1, 3 give 2, a failure and 6.
                if (row < 0) {
                    decoded.append(
                        RowUndecodable{QString::number(row), std::make_exception_ptr(StateError(QString()))});
                } else {
                    decoded.append(RowDecoded<int>{QString::number(row), row * 2});
                }
            }
            return decoded;
        },
        QList<int>{1, -1, 3});
    // Checked before the task is awaited: the decode has to run within the call of inlineDecode,
    // not at the first wait.
    EXPECT_TRUE(ran);
    const QList<RowDecode<int>> decoded = test::waitFor(std::move(task));
    ASSERT_EQ(decoded.size(), 3);
    EXPECT_EQ(std::get<RowDecoded<int>>(decoded[0]).entity, 2);
    EXPECT_EQ(std::get<RowUndecodable>(decoded[1]).id, QStringLiteral("-1"));
    EXPECT_EQ(std::get<RowDecoded<int>>(decoded[2]).id, QStringLiteral("3"));
}

}  // namespace
}  // namespace sorvantik
