/*
 * Checks the clock kept in sync_hlc against a fixed time: which remote clocks it takes, how far
 * learning the server's time pulls it back, and when it counts as aligned. The last test covers
 * the watermarks instead. SQLite's time is set with setSqliteNowMs and the device's through
 * deviceNow; both start at kNowMs and are moved apart where a test needs it. The tests with case
 * lists write the clock row, call DbSyncClock and read the row back, so the database row is the
 * state that links the steps.
 */
#include "app/core/prefs/app_prefs.h"
#include "app/core/services/sync/database/db_sync_clock.h"
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "app/core/services/sync/database/db_sync_watermarks.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"
#include "packages/sync/clock/clock_not_aligned.h"
#include "packages/sync/clock/parsed_hlc.h"
#include "tests/support/in_memory_key_value_store.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

constexpr qint64 kNowMs = 1'740'000'000'000;
constexpr qint64 kNowUs = kNowMs * 1000;
constexpr qint64 kSecond = 1'000'000;

// The clock's own position and the highest one seen, each a wall time with a counter that orders
// stamps of the same microsecond.
struct ClockRow
{
    qint64 wallUs;
    qint64 counter;
    qint64 seenWallUs;
    qint64 seenCounter;
    friend bool operator==(const ClockRow&, const ClockRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ClockRow& row)
    {
        // Wall times are printed relative to kNowUs, so a failed comparison shows small distances
        // instead of full epoch values.
        return out << "(" << row.wallUs - kNowUs << "us, " << row.counter << ", seen " << row.seenWallUs - kNowUs
                   << "us, " << row.seenCounter << ")";
    }
};

QString clockText(qint64 wallUs, qint64 counter)
{
    return formatHlc(Instant::fromEpochMicros(wallUs), counter, QStringLiteral("node"));
}

class DbSyncClockTest : public test::SyncAdapterTest
{
protected:
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        setSqliteNowMs(kNowMs);
    }

    std::shared_ptr<DbSyncClock> newClock()
    {
        // The clock asks for the device time through this callback, so assigning deviceNow later
        // also moves a clock already built. The lambda holds the fixture, which must outlive the
        // clock.
        return std::make_shared<DbSyncClock>(db(), QStringLiteral("device-1"), [this] { return deviceNow; });
    }

    void setRow(const ClockRow& row, qint64 offsetUs = 0)
    {
        test::waitFor(db()->update(QStringLiteral("UPDATE sync_hlc SET wall_us = ?, counter = ?, seen_wall_us = ?, "
                                                  "seen_counter = ?, offset_us = ? WHERE id = 1"),
                                   row.wallUs, row.counter, row.seenWallUs, row.seenCounter, offsetUs));
    }
    ClockRow row()
    {
        const SqlRow r = test::waitFor(db()->select(QStringLiteral("SELECT * FROM sync_hlc"))).first();
        return ClockRow{r.integer(QStringLiteral("wall_us")), r.integer(QStringLiteral("counter")),
                        r.integer(QStringLiteral("seen_wall_us")), r.integer(QStringLiteral("seen_counter"))};
    }
    void addOutboxRow(const QString& id, qint64 wallUs, const std::optional<QString>& fieldCaptures)
    {
        // The id doubles as the record id, which keeps the rows distinct. The capture counter is
        // fixed at 0, so wall times alone decide which stamp is highest.
        test::waitFor(db()->insert(
            QStringLiteral("INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, "
                           "capture_wall_us, capture_counter, field_captures) VALUES (?, 'students', ?, 'UPDATE', "
                           "'*', ?, 0, ?)"),
            id, id, wallUs, fieldCaptures));
    }
    // Learns with a round trip of no length at the device time.
    void learn(DbSyncClock& clock, qint64 serverUs)
    {
        test::waitFor(clock.learnServerTime(Instant::fromEpochMicros(serverUs), deviceNow, deviceNow));
    }

    Instant deviceNow = Instant::fromEpochMicros(kNowUs);
};

TEST_F(DbSyncClockTest, ARemoteClockIsLearnedUpToAMinuteAheadOfServerAndDevice)
{
    // The clock starts 1 s behind now with counter 5. The 12,000 case sends that same wall time,
    // so the wall stays and the counter rises from 5 to its cap of 9,999.
    const ClockRow start{kNowUs - kSecond, 5, kNowUs - 2 * kSecond, 1};
    struct Case
    {
        const char* name;
        std::optional<QString> clock;
        bool learned;
        ClockRow expected;
    };
    const QList<Case> cases{
        {"59 s ahead is taken",
         clockText(kNowUs + 59 * kSecond, 3),
         true,
         {kNowUs + 59 * kSecond, 3, kNowUs + 59 * kSecond, 3}},
        {"61 s ahead is refused", clockText(kNowUs + 61 * kSecond, 3), false, start},
        {"a higher counter at the same wall time moves only the counter, at most 9999",
         clockText(kNowUs - kSecond, 12'000),
         true,
         {kNowUs - kSecond, 9'999, kNowUs - kSecond, 9'999}},
        {"an older clock changes nothing", clockText(kNowUs - 3 * kSecond, 0), true, start},
        {"an unreadable clock is the epoch", QStringLiteral("kaputt"), true, start},
        {"no clock", std::nullopt, true, start},
    };
    const auto clock = newClock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRow(start);
        // The result is false just for a clock too far ahead. An older, unreadable or missing
        // clock returns true although the row stays as it was.
        EXPECT_EQ(test::waitFor(clock->observe(c.clock, Instant::fromEpochMicros(kNowUs))), c.learned);
        EXPECT_EQ(row(), c.expected);
    }
    // The device's learned offset raises the ceiling too.
    setRow(start, 30 * kSecond);
    // With an offset of 30 s the device's corrected time is 30 s past now, so its ceiling lies at
    // 90 s. A clock 89 s ahead passes, although it is beyond the 60 s allowed over the server's
    // time.
    EXPECT_TRUE(test::waitFor(clock->observe(clockText(kNowUs + 89 * kSecond, 0), Instant::fromEpochMicros(kNowUs))));
}

TEST_F(DbSyncClockTest, LearningTheServerTimePullsBackAClockThatRunsMoreThanAMinuteAhead)
{
    struct Case
    {
        const char* name;
        ClockRow start;
        QList<std::pair<qint64, std::optional<QString>>> outbox;
        ClockRow expected;
    };
    // In the last case the row stamps reach 5 s past now, but the field capture of "a" reaches 8
    // s. The clock therefore stops one microsecond above 8 s with counter 0, not at the server's
    // time.
    const QList<Case> cases{
        {"2 minutes ahead, empty outbox: to the server time",
         {kNowUs + 120 * kSecond, 4, kNowUs - 5 * kSecond, 7},
         {},
         {kNowUs, 0, kNowUs - 5 * kSecond, 7}},
        {"2 minutes ahead: never below the seen clock",
         {kNowUs + 120 * kSecond, 4, kNowUs + 10 * kSecond, 7},
         {},
         {kNowUs + 10 * kSecond, 7, kNowUs + 10 * kSecond, 7}},
        {"30 s ahead stays", {kNowUs + 30 * kSecond, 4, 0, 0}, {}, {kNowUs + 30 * kSecond, 4, 0, 0}},
        {"above every stamp of the outbox; field captures that are no pairs are passed over",
         {kNowUs + 120 * kSecond, 4, 0, 0},
         {{kNowUs + 5 * kSecond, QStringLiteral(R"({"a":[%1,0],"b":"x"})").arg(kNowUs + 8 * kSecond)},
          {kNowUs + 1, QStringLiteral(R"({"a":"x"})")},
          {kNowUs + 2, QStringLiteral(R"("x")")},
          {kNowUs + 3, QStringLiteral("[[1,2]]")},
          {kNowUs + 4, std::nullopt}},
         {kNowUs + 8 * kSecond + 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stamps left in the outbox would hold the clock up in the next case, so it starts empty
        // each time.
        test::waitFor(db()->remove(QStringLiteral("DELETE FROM sync_mutations_log")));
        int n = 0;
        for (const auto& [wall, captures] : c.outbox) {
            addOutboxRow(QStringLiteral("o%1").arg(++n), wall, captures);
        }
        setRow(c.start, 0);
        // Each case gets a new clock, so nothing learned in memory carries over from the case
        // before.
        const auto clock = newClock();
        learn(*clock, kNowUs);
        EXPECT_EQ(row(), c.expected);
        EXPECT_EQ(integer(QStringLiteral("SELECT server_seen_us FROM sync_hlc")), kNowUs);
    }

    // The offset follows the server, carried forward by half the round trip.
    const auto clock = newClock();
    // The exchange runs from 0 s to 3 s past kNowUs and the device now reads 4 s, so 2.5 s have
    // passed since its midpoint.
    deviceNow = Instant::fromEpochMicros(kNowUs + 4 * kSecond);
    test::waitFor(clock->learnServerTime(Instant::fromEpochMicros(kNowUs - 10 * kSecond),
                                         Instant::fromEpochMicros(kNowUs + 3 * kSecond),
                                         Instant::fromEpochMicros(kNowUs)));
    // midpoint 1.5 s, projected = -10 s + 2.5 s; SQLite's now is kNowMs.
    EXPECT_EQ(integer(QStringLiteral("SELECT offset_us FROM sync_hlc")), -7'500'000);
    EXPECT_EQ(integer(QStringLiteral("SELECT server_seen_us FROM sync_hlc")), kNowUs - 10 * kSecond);
}

// A device clock 10 minutes ahead: its edit is pushed and accepted, the outbox empties, and the
// server's time pulls the clock back. A later edit of the same record must still order after the
// first one, or the server would keep the older value.
TEST_F(DbSyncClockTest, ThePullBackNeverGoesBelowAStampTheServerTookFromThisDevice)
{
    // SQLite's time is what stamps the edit, so it is moved ten minutes ahead; the check on the
    // pushed tick confirms this.
    setSqliteNowMs(kNowMs + 600'000);
    const auto edit = [&](const char* value) {
        auto record = SyncRecordJson::parse(R"({"key":"accent","value":"","updated_at":"2024-03-01T12:00:00.000Z"})");
        // Key and updated_at stay the same in both edits, so they concern one record and differ in
        // the value alone.
        record["value"] = value;
        test::waitFor(db()->run(upsertOf(QStringLiteral("app_settings"), record)));
    };
    edit("enc:1");
    DbSyncOutbox outbox(db());
    const QList<OutboxEntry> pushed = test::waitFor(outbox.allEntries(nullptr));
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.first().tick.wallUs, kNowUs + 600 * kSecond);
    // Once the entry is marked as synced, the outbox no longer holds its stamp, so the pull-back
    // cannot rely on the outbox to stay above it.
    test::waitFor(outbox.markSynced({pushed.first().id}));

    const auto clock = newClock();
    deviceNow = Instant::fromEpochMicros(kNowUs + 600 * kSecond);
    learn(*clock, kNowUs);
    EXPECT_EQ(integer(QStringLiteral("SELECT offset_us FROM sync_hlc")), -600 * kSecond);

    // SQLite's time corrected by the offset is kNowUs again, ten minutes below the first stamp.
    // The second edit orders later only if the clock kept that stamp as its lower bound.
    edit("enc:2");
    const QList<OutboxEntry> later = test::waitFor(outbox.allEntries(nullptr));
    ASSERT_EQ(later.size(), 1);
    EXPECT_GT(later.first().tick, pushed.first().tick);
}

TEST_F(DbSyncClockTest, OnlyAClockThatLearnedTheServerTimeItselfIsAligned)
{
    // The row is written directly, as if an earlier clock object had learned the time.
    // lastServerTime reads this stored value, while requireAligned still throws.
    test::waitFor(db()->update(QStringLiteral("UPDATE sync_hlc SET server_seen_us = ?"), kNowUs - kSecond));
    const auto clock = newClock();
    EXPECT_EQ(clock->clientId(), QStringLiteral("device-1"));
    EXPECT_EQ(test::waitFor(clock->lastServerTime()), Instant::fromEpochMicros(kNowUs - kSecond));
    EXPECT_THROW(test::waitFor(clock->requireAligned()), ClockNotAligned);
    learn(*clock, kNowUs);
    EXPECT_NO_THROW(test::waitFor(clock->requireAligned()));
    EXPECT_EQ(test::waitFor(clock->lastServerTime()), Instant::fromEpochMicros(kNowUs));
    // Alignment belongs to the clock object: a new one on the same database throws again, although
    // the row now holds a learned time.
    EXPECT_THROW(test::waitFor(newClock()->requireAligned()), ClockNotAligned);
}

TEST_F(DbSyncClockTest, TheWatermarkIsReplacedOnlyFromTheValueThePullStartedWith)
{
    auto kv = std::make_shared<test::InMemoryKeyValueStore>();
    auto prefs = std::make_shared<AppPrefs>(kv);
    DbSyncWatermarks marks(db(), prefs);
    EXPECT_EQ(test::waitFor(marks.lastServerSync()), std::nullopt);
    // The replacement happens only when the stored mark equals the expected one. The first call
    // expects none and finds none; the next expects none but finds w2, so it returns false and
    // leaves w2 in place.
    EXPECT_TRUE(test::waitFor(marks.replaceServerSync(nullptr, std::nullopt, QStringLiteral("w2"))));
    EXPECT_FALSE(test::waitFor(marks.replaceServerSync(nullptr, std::nullopt, QStringLiteral("w3"))));
    EXPECT_FALSE(test::waitFor(marks.replaceServerSync(nullptr, QStringLiteral("w1"), QStringLiteral("w3"))));
    EXPECT_EQ(test::waitFor(marks.lastServerSync()), QStringLiteral("w2"));
    // This setter compares nothing and overwrites w2, after which a replacement must expect w4.
    test::waitFor(marks.setLastServerSync(QStringLiteral("w4")));
    EXPECT_TRUE(test::waitFor(marks.replaceServerSync(nullptr, QStringLiteral("w4"), QStringLiteral("w5"))));
    EXPECT_EQ(test::waitFor(marks.lastServerSync()), QStringLiteral("w5"));

    test::waitFor(marks.setLastLocalSync(Instant::parseIso("2025-03-01T10:00:00Z")));
    // The local time is kept in the preferences, written with milliseconds even when the parsed
    // text had none.
    EXPECT_EQ(prefs->read(PrefKeys::lastLocalSyncAt), QStringLiteral("2025-03-01T10:00:00.000Z"));
}

}  // namespace
