/*
 * Maintains the single sync_hlc row that holds the device's hybrid clock, its offset to the server
 * and the newest remote clock seen. Remote clocks enter through observe, and server times through
 * learnServerTime, which also corrects a clock running too far ahead. Each change is one UPDATE
 * with RETURNING, so reading, deciding and writing happen in one statement. requireAligned lets a
 * caller pass only after learnServerTime has succeeded on this object.
 */
#include "app/core/services/sync/database/db_sync_clock.h"

#include "app/core/database/app_database.h"
#include "app/core/services/sync/database/clock_row_missing.h"
#include "packages/core/app_error.h"
#include "packages/sync/clock/parsed_hlc.h"
#include "packages/sync/clock/clock_not_aligned.h"

namespace sorvantik {

namespace {

// SQLite's now in whole milliseconds, as microseconds; the capture triggers compute it the same way.
#define SQLITE_NOW_US "(CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000)"
// The latest time a remote clock may carry. With a server time of 1000 s, a corrected device time
// of 1002 s and a tolerance of 60 s, the ceiling is 1062 s: a clock at 1062 s is accepted, one at
// 1063 s is refused.
#define CEILING "MAX(?3, (" SQLITE_NOW_US " + offset_us)) + ?4"

// SET expressions read the row as it was before the update, so wall_us and counter are decided
// from the same old pair. The pair moves only forward, and a refused clock leaves all four columns
// unchanged. RETURNING can repeat the ceiling test because offset_us is not modified here.
const char* const kObserve =
    "UPDATE sync_hlc SET "
    "wall_us = CASE WHEN ?1 > " CEILING " THEN wall_us "
    "WHEN (?1 > wall_us OR (?1 = wall_us AND ?2 > counter)) THEN ?1 ELSE wall_us END, "
    "counter = CASE WHEN ?1 > " CEILING " THEN counter "
    "WHEN (?1 > wall_us OR (?1 = wall_us AND ?2 > counter)) THEN MIN(?2, 9999) ELSE counter END, "
    "seen_wall_us = CASE WHEN ?1 > " CEILING " THEN seen_wall_us "
    "WHEN (?1 > seen_wall_us OR (?1 = seen_wall_us AND ?2 > seen_counter)) THEN ?1 ELSE seen_wall_us END, "
    "seen_counter = CASE WHEN ?1 > " CEILING " THEN seen_counter "
    "WHEN (?1 > seen_wall_us OR (?1 = seen_wall_us AND ?2 > seen_counter)) THEN MIN(?2, 9999) ELSE seen_counter END "
    "WHERE id = 1 RETURNING NOT (?1 > " CEILING ") AS gelernt";

// The newest of: the projected server time, the seen clock, and one past every stamp the outbox still
// carries. Only array members of object texts count as field captures: any other valid JSON there
// must not fail the statement.
#define PULL_BACK(column)                                                                                              \
    "(SELECT " column " FROM (SELECT w, c FROM (SELECT ?1 AS w, 0 AS c "                                               \
    "UNION ALL SELECT seen_wall_us, seen_counter FROM sync_hlc WHERE id = 1 "                                          \
    "UNION ALL SELECT MAX(capture_wall_us) + 1, 0 FROM sync_mutations_log "                                            \
    "UNION ALL SELECT MAX(json_extract(j.value, '$[0]')) + 1, 0 FROM sync_mutations_log AS l, "                        \
    "json_each(l.field_captures) AS j WHERE json_type(l.field_captures) = 'object' AND j.type = 'array') "             \
    "ORDER BY w DESC, c DESC LIMIT 1))"

// Pulls the clock back only when it exceeds the projected time by more than the tolerance. With a
// projection of 1000 s, a clock at 1070 s, a seen clock at 990 s and a newest outbox stamp of 1005
// s, it becomes 1005 s plus one microsecond, counter 0. An empty outbox yields NULL, which sorts
// last in descending order and so never wins over the projection.
const char* const kLearn =
    "UPDATE sync_hlc SET offset_us = ?1 - " SQLITE_NOW_US ", server_seen_us = ?3, "
    "wall_us = CASE WHEN wall_us > ?1 + ?2 THEN " PULL_BACK(
        "w") " ELSE wall_us END, "
             "counter = CASE WHEN wall_us > ?1 + ?2 THEN " PULL_BACK("c") " ELSE counter END "
                                                                          "WHERE id = 1 RETURNING 1 AS gelernt";

#undef PULL_BACK
#undef CEILING
#undef SQLITE_NOW_US

}  // namespace

DbSyncClock::DbSyncClock(std::shared_ptr<AppDatabase> database, QString clientId, TimeSource now)
    : m_database(std::move(database))
    , m_clientId(std::move(clientId))
    , m_now(std::move(now))
{
}

QCoro::Task<bool> DbSyncClock::observe(std::optional<QString> clock, Instant serverTime)
{
    // A missing clock has nothing to teach and counts as accepted, without touching the database.
    if (!clock) {
        co_return true;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    const ParsedHlc parsed = ParsedHlc::parse(clock);
    auto running = database->select(QString::fromLatin1(kObserve), qint64(parsed.time.epochMicros()),
                                    qint64(parsed.counter), qint64(serverTime.epochMicros()), qint64(kToleranceUs));
    const SqlRows rows = co_await running;
    if (rows.isEmpty()) {
        throwClockRowMissing();
    }
    co_return rows.first().integer(QStringLiteral("gelernt")) != 0;
}

QCoro::Task<void> DbSyncClock::learnServerTime(Instant serverTime, Instant receivedAt, Instant sentAt)
{
    // m_aligned is written after the await, so the object has to hold itself alive until then.
    auto self = shared_from_this();
    const std::shared_ptr<AppDatabase> database = m_database;
    const int64_t sent = sentAt.epochMicros();
    // Takes the server's time as read halfway through the round trip. Sent at 0 s, received at 4 s
    // and processed at 5 s, a server time of 100 s projects to 103 s.
    const int64_t midpoint = sent + (receivedAt.epochMicros() - sent) / 2;
    const int64_t projected = serverTime.epochMicros() + (m_now().epochMicros() - midpoint);
    auto running = database->select(QString::fromLatin1(kLearn), qint64(projected), qint64(kToleranceUs),
                                    qint64(serverTime.epochMicros()));
    const SqlRows rows = co_await running;
    if (rows.isEmpty()) {
        throwClockRowMissing();
    }
    // Set only once the row has been updated; a failed statement or a missing row throws first and
    // leaves the flag as it was.
    self->m_aligned = true;
}

QCoro::Task<void> DbSyncClock::requireAligned()
{
    // The stored server time alone is not enough, since it may stem from an earlier object over
    // the same database.
    if (!m_aligned) {
        throw ClockNotAligned();
    }
    auto reading = lastServerTime();
    const std::optional<Instant> seen = co_await reading;
    if (!seen) {
        throw ClockNotAligned();
    }
}

QCoro::Task<std::optional<Instant>> DbSyncClock::lastServerTime()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->select(QStringLiteral("SELECT server_seen_us FROM sync_hlc WHERE id = 1"));
    const SqlRows rows = co_await reading;
    // A missing row reads as no server time here, while observe and learnServerTime throw for it;
    // requireAligned then reports the clock as not aligned.
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    const auto micros = rows.first().optionalInteger(QStringLiteral("server_seen_us"));
    co_return micros ? std::optional<Instant>(Instant::fromEpochMicros(*micros)) : std::nullopt;
}

}  // namespace sorvantik
