/*
 * Checks that a grid of lesson times is saved as a difference to the stored rows, and that the
 * setting marking a grid as the teacher's own follows the outcome of the grid write. Grids are
 * saved through the repository into a real encrypted database and read back as one text per row.
 * The saves use different time stamps, so a row's updated_at tells which save wrote it last.
 * Outbox counts show how many rows a save touched.
 */
#include "app/core/timetable/own_timegrid_commands.h"
#include "app/core/timetable/timegrid_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tests/encrypted_database_fixture.h"
#include "packages/class_register/tests/class_fakes.h"
#include "packages/crypto/record_id_input.h"

#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

ClockTime at(int hour, int minute)
{
    return ClockTime::fromMinutes(hour * 60 + minute);
}

// Periods 1 … count of 45 minutes from 08:00, five minutes apart.
TimegridUnitList grid(int count, Instant updatedAt = Instant::fromEpochMicros(1'000'000))
{
    std::vector<TimegridUnitEntity> units;
    for (int period = 1; period <= count; ++period) {
        // Starts lie 50 minutes apart: period 3 begins at 480 + 2 * 50 = 580 minutes, which is
        // 09:40, and ends at 10:25.
        const int start = 8 * 60 + (period - 1) * 50;
        units.push_back(
            TimegridUnitEntity{period, ClockTime::fromMinutes(start), ClockTime::fromMinutes(start + 45), updatedAt});
    }
    return makeTimegridUnitList(std::move(units));
}

class TimegridRepositoryTest : public test::EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        repository = std::make_shared<TimegridRepositoryImpl>(db, encryption);
    }

    // The id depends on the period number and the key, not on the times, so a changed period finds
    // its old row again.
    QString idOf(int period) const { return encryption->deterministicId(RecordIdInput::timegridSlot(period)); }
    void save(const TimegridUnitList& units) { test::waitFor(repository->saveTimegrid(units)); }
    // "period start end updated_at" per row, by period.
    QStringList stored()
    {
        // Times are stored as hour * 100 + minute, so 08:45 reads 845. A time stamp of 1,000,000
        // microseconds reads 1, as the column holds whole seconds.
        return texts(QStringLiteral("SELECT period || ' ' || start_time || ' ' || end_time || ' ' || updated_at "
                                    "FROM timegrid_units ORDER BY period"));
    }
    void clearOutbox() { test::waitFor(db->remove(QStringLiteral("DELETE FROM sync_mutations_log"))); }

    std::shared_ptr<TimegridRepositoryImpl> repository;
};

TEST_F(TimegridRepositoryTest, SavesWriteOnlyThePeriodsThatChanged)
{
    save(grid(8));
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM timegrid_units WHERE period = 3")), QStringList{idOf(3)});
    EXPECT_EQ(stored().value(0), QStringLiteral("1 800 845 1"));
    clearOutbox();

    // The same grid with a new time stamp writes nothing.
    const QStringList first = stored();
    // Only the time stamp differs from the first save, and it does not count as a change.
    save(grid(8, Instant::fromEpochMicros(2'000'000)));
    EXPECT_EQ(stored(), first);
    EXPECT_EQ(outboxCount(), 0);

    // Periods 1–6: rows 7 and 8 go, 1–6 stay untouched.
    save(grid(6, Instant::fromEpochMicros(3'000'000)));
    EXPECT_EQ(stored(), first.mid(0, 6));
    // One entry for each of the two deleted rows.
    EXPECT_EQ(outboxCount(), 2);
    clearOutbox();

    // Only the end of period 3: only row 3, with the new time stamp.
    const TimegridUnitList six = grid(6);
    // Copied into a vector so that single units can be changed before a new list is built from
    // them.
    std::vector<TimegridUnitEntity> units(six->begin(), six->end());
    units[2].end = at(10, 5);
    units[2].updatedAt = Instant::fromEpochMicros(4'000'000);
    save(makeTimegridUnitList(units));
    // Period 3 still starts at 09:40, stored as 940, and now ends at 10:05, stored as 1005. The
    // last number is the new time stamp in seconds.
    EXPECT_EQ(stored().value(2), QStringLiteral("3 940 1005 4"));
    EXPECT_EQ(stored().value(1), first.value(1));
    EXPECT_EQ(outboxCount(), 1);

    // Two units of period 4: the later one is stored.
    units.push_back(TimegridUnitEntity{4, at(11, 0), at(11, 45), Instant::fromEpochMicros(5'000'000)});
    // The list now has seven units for six periods. Both units of period 4 lead to the same id, so
    // they have to become one row.
    save(makeTimegridUnitList(units));
    EXPECT_EQ(stored().value(3), QStringLiteral("4 1100 1145 5"));

    // An empty list removes every row.
    save(makeTimegridUnitList({}));
    EXPECT_EQ(stored(), QStringList());
}

TEST_F(TimegridRepositoryTest, TimesThatAreNoTimeOfDayReadAsMidnight)
{
    test::waitFor(db->insert(QStringLiteral("INSERT INTO timegrid_units VALUES "
                                            "('a', 1, 2460, 1275, 1), ('b', 2, 0, 5, 1), ('c', 3, 2359, -5, 1)")));
    // 2460 and 1275 have 60 and 75 as minutes and -5 is negative, so these three read as 00:00.
    // The others are valid: 0 is midnight itself, 5 is 00:05 and 2359 is the last minute of the
    // day.
    TimegridUnitList units = test::waitFor(repository->getTimegrid());
    std::vector<TimegridUnitEntity> sorted(units->begin(), units->end());
    // The read promises no order, so the units are sorted before they are checked by position.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.period < b.period; });
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].start, at(0, 0));
    EXPECT_EQ(sorted[0].end, at(0, 0));
    EXPECT_EQ(sorted[1].start, at(0, 0));
    EXPECT_EQ(sorted[1].end, at(0, 5));
    EXPECT_EQ(sorted[2].start, at(23, 59));
    EXPECT_EQ(sorted[2].end, at(0, 0));
}

TEST_F(TimegridRepositoryTest, TheOwnGridIsMarkedOnlyAfterItsWrite)
{
    auto settings = std::make_shared<test::FakeSettingsRepository>();
    auto timegrid = std::make_shared<TimegridCommands>(std::make_shared<TimegridService>(repository));
    OwnTimegridCommands own(timegrid, std::make_shared<SettingsCommands>(settings));
    // A missing row gives "absent", which keeps it apart from a stored "0".
    const auto owned = [&] {
        for (const AppSettingEntity& row : settings->rows) {
            if (row.key == QStringLiteral("timegrid_owned")) {
                return row.value;
            }
        }
        return QStringLiteral("absent");
    };

    EXPECT_TRUE(std::holds_alternative<WriteOk<>>(test::waitFor(own.saveAsOwn(grid(6)))));
    EXPECT_EQ(owned(), QStringLiteral("1"));
    EXPECT_EQ(stored().size(), 6);

    // A grid write that fails leaves the mark and returns the failure.
    test::waitFor(db->execute(QStringLiteral("CREATE TEMP TRIGGER refuse_grid BEFORE INSERT ON main.timegrid_units "
                                             "BEGIN SELECT RAISE(ABORT, 'injected'); END")));
    // These six periods are already stored with the same times, so nothing is inserted and the
    // trigger does not fire. Only the mark changes.
    EXPECT_TRUE(std::holds_alternative<WriteOk<>>(test::waitFor(own.takeFromUntis(grid(6)))));
    EXPECT_EQ(owned(), QStringLiteral("0"));
    // Periods 7 and 8 would be new rows, which the trigger refuses. As the mark stands at 0
    // beforehand, setting it before the grid write would show as 1 below.
    EXPECT_TRUE(std::holds_alternative<WriteFailure>(test::waitFor(own.saveAsOwn(grid(8)))));
    EXPECT_EQ(owned(), QStringLiteral("0"));
    EXPECT_EQ(stored().size(), 6);
    test::waitFor(db->execute(QStringLiteral("DROP TRIGGER refuse_grid")));

    // Back to the default: no rows, not the teacher's.
    test::waitFor(own.saveAsOwn(grid(6)));
    // The save just above set the mark to 1 again, so the 0 checked below comes from this call.
    EXPECT_TRUE(std::holds_alternative<WriteOk<>>(test::waitFor(own.restoreDefault())));
    EXPECT_EQ(stored(), QStringList());
    EXPECT_EQ(owned(), QStringLiteral("0"));
}

}  // namespace
}  // namespace sorvantik
