/*
 * Runs the SQL of captureTick() against a single clock row in an in-memory SQLite database.
 * TickBench replaces julianday(), so a test sets the stamp and the device time, ticks once and
 * reads the new wall time and counter. One test checks single steps from a table of cases; the
 * other keeps one bench through a sequence of clock jumps and compares neighbouring stamps.
 */
#include "app/core/database/sync_triggers.h"
#include "app/core/database/tables/sync_hlc_table.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using namespace sorvantik;

namespace {

constexpr qint64 kUsPerMs = 1000;

// The clock row on plain SQLite whose julianday() reads a clock the test sets, so the tick's notion of
// "now" is exact.
class TickBench
{
public:
    TickBench()
    {
        sqlite3_open(":memory:", &m_db);
        // Registering the same name with one argument overrides SQLite's built-in function on this
        // connection only. SQLite keeps the address of m_julianDay, so setNowMs takes effect
        // without registering again, and the bench must stay at its address, which the deleted
        // copy constructor ensures.
        sqlite3_create_function(m_db, "julianday", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &m_julianDay, &julianDay,
                                nullptr, nullptr);
        exec(db::SyncHlcTable::createStatement());
        exec(QStringLiteral("INSERT INTO sync_hlc (id, wall_us, counter, offset_us, seen_wall_us, seen_counter) "
                            "VALUES (1, 0, 0, 0, 0, 0)"));
    }
    ~TickBench() { sqlite3_close(m_db); }
    TickBench(const TickBench&) = delete;

    // 86400000 is the number of milliseconds in a day and 2440587.5 the Julian day of the Unix
    // epoch. For kMs this gives 19783.5 + 2440587.5 = 2460371.0. A double of that size has steps
    // of about 40 microseconds, fine enough to tell neighbouring milliseconds apart.
    void setNowMs(qint64 ms) { m_julianDay = double(ms) / 86400000.0 + 2440587.5; }
    void setClock(qint64 wallUs, qint64 counter, qint64 offsetUs)
    {
        exec(QStringLiteral("UPDATE sync_hlc SET wall_us = %1, counter = %2, offset_us = %3 WHERE id = 1")
                 .arg(wallUs)
                 .arg(counter)
                 .arg(offsetUs));
    }
    void tick() { exec(captureTick()); }
    std::pair<qint64, qint64> stamp()
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT wall_us, counter FROM sync_hlc WHERE id = 1", -1, &statement, nullptr);
        // Stays at -1, -1 if the clock row is gone, a pair that matches no expected stamp.
        std::pair<qint64, qint64> value{-1, -1};
        if (sqlite3_step(statement) == SQLITE_ROW) {
            value = {sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1)};
        }
        sqlite3_finalize(statement);
        return value;
    }

private:
    static void julianDay(sqlite3_context* context, int, sqlite3_value**)
    {
        sqlite3_result_double(context, *static_cast<double*>(sqlite3_user_data(context)));
    }
    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << error << " in " << sql.toStdString();
            sqlite3_free(error);
        }
    }

    sqlite3* m_db = nullptr;
    double m_julianDay = 2440587.5;
};

struct TickCase
{
    const char* name;
    qint64 wallUs;
    qint64 counter;
    qint64 offsetUs;
    qint64 nowMs;
    qint64 expectedWallUs;
    qint64 expectedCounter;
};

// 2024-03-01T12:00:00Z
constexpr qint64 kMs = 1709294400000;
constexpr qint64 kUs = kMs * kUsPerMs;

}  // namespace

TEST(CaptureClockTick, NeverGoesBackwards)
{
    const std::vector<TickCase> cases{
        {"wall time ahead of the stamp moves to it", kUs, 5, 0, kMs + 3, kUs + 3000, 0},
        {"wall time equal to the stamp counts on", kUs, 5, 0, kMs, kUs, 6},
        {"wall time behind (clock set back an hour) counts on", kUs, 5, 0, kMs - 3600000, kUs, 6},
        {"a sub-millisecond stamp ahead of the wall time counts on", kUs + 400, 0, 0, kMs, kUs + 400, 1},
        {"counter 9999 with the wall time equal moves one microsecond on", kUs, 9999, 0, kMs, kUs + 1, 0},
        {"counter 9999 with the wall time behind moves one microsecond on", kUs, 9999, 0, kMs - 1, kUs + 1, 0},
        {"counter 9999 with the wall time ahead takes the wall time", kUs, 9999, 0, kMs + 1, kUs + 1000, 0},
        {"the server offset is added to the wall time", kUs, 5, 250, kMs, kUs + 250, 0},
        {"a negative offset can put the wall time behind", kUs, 5, -2000, kMs + 1, kUs, 6},
        {"a new clock row takes the wall time", 0, 0, 0, kMs, kUs, 0},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        TickBench bench;
        bench.setClock(c.wallUs, c.counter, c.offsetUs);
        bench.setNowMs(c.nowMs);
        bench.tick();
        EXPECT_EQ(bench.stamp(), std::make_pair(c.expectedWallUs, c.expectedCounter));
    }
}

TEST(CaptureClockTick, StampsRiseStrictlyWhileTheDeviceClockJumpsAround)
{
    TickBench bench;
    bench.setClock(kUs, 9997, 0);
    // From (kUs, 9997) the counter goes to 9998 and 9999, then the third tick spills over to (kUs
    // + 1, 0). Five seconds back only counts on to (kUs + 1, 1), and kMs + 1 moves the stamp to
    // (kUs + 1000, 0).
    const std::vector<qint64> nowMs{kMs, kMs, kMs, kMs - 5000, kMs + 1, kMs + 1, kMs - 86400000, kMs + 2, kMs + 2};
    std::pair<qint64, qint64> previous = bench.stamp();
    for (const qint64 now : nowMs) {
        bench.setNowMs(now);
        bench.tick();
        const auto stamp = bench.stamp();
        // Pairs compare by wall time first and by counter second, so a counter falling back to 0
        // is still a rise when the wall time grew.
        EXPECT_GT(stamp, previous) << "at device time " << now;
        EXPECT_LE(stamp.second, 9999);
        previous = stamp;
    }
}
