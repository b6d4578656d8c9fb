/*
 * Tests the holiday repository against a real encrypted database, from writing through its methods
 * to reading back through lists, streams and plain SQL. The fixture hands out repositories over
 * one database, fills the download cache for 25/26 and picks holidays by name. Single calls are
 * waited for directly, whereas stream results arrive some time after a write and are polled for.
 * Expected lists are compared as short text lines, so order, source and span are checked together.
 */
#include "app/core/providers/holidays/holiday_repository_impl.h"

#include "app/core/database/tests/encrypted_database_fixture.h"
#include "packages/crypto/record_id_input.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const QString y2526 = QStringLiteral("25/26");

CalendarDay day(const char* iso)
{
    return CalendarDay::parse(QString::fromLatin1(iso));
}

HolidayFetchResult fetched(const char* name, const char* start, const char* end, HolidayType type = HolidayType::school)
{
    return HolidayFetchResult{QString::fromUtf8(name), day(start), day(end), type};
}

// What a list shows in short: name, source and span of each holiday.
QStringList shown(const QList<HolidayEntity>& holidays)
{
    QStringList lines;
    for (const HolidayEntity& holiday : holidays) {
        // One line reads, for example, "Herbstferien backend 2025-10-13|2025-10-25".
        lines.append(holiday.name + u' ' + toWire(holiday.source) + u' ' + holiday.key());
    }
    return lines;
}

// Over a real database file with the full schema and the real field encryption.
class HolidayRepositoryTest : public test::EncryptedDatabaseTest
{
protected:
    // Each call builds a new repository over the same database, so two regions can be compared on
    // the same stored rows.
    std::shared_ptr<HolidayRepositoryImpl> repository(const char* country = "DE", const char* region = "NI")
    {
        return std::make_shared<HolidayRepositoryImpl>(db, encryption, QString::fromLatin1(country),
                                                       QString::fromLatin1(region));
    }
    // Replaces everything cached for DE, the region and 25/26, so a second call for one region
    // drops the rows of the first.
    void cache(HolidayRepositoryImpl& repo, QList<HolidayFetchResult> holidays, const char* region = "NI")
    {
        test::waitFor(repo.replaceCache(QStringLiteral("DE"), QString::fromLatin1(region), y2526, holidays));
    }
    // Takes the first holiday of that name. If there is none, the test is marked as failed and the
    // first entry stands in, so the list must not be empty.
    HolidayEntity only(const QList<HolidayEntity>& holidays, const QString& name)
    {
        for (const HolidayEntity& holiday : holidays) {
            if (holiday.name == name) {
                return holiday;
            }
        }
        ADD_FAILURE() << "no holiday " << name.toStdString();
        return holidays.first();
    }
};

TEST_F(HolidayRepositoryTest, TheMergedListPutsOwnHolidaysBeforeCachedOnesOfTheSameSpanAndSortsByStart)
{
    auto repo = repository();
    // Given out of date order on purpose. "Doppelt" has the span of "Herbstferien" and comes
    // later, so it is not stored.
    cache(*repo,
          {fetched("Sommerferien", "2026-07-02", "2026-08-12"), fetched("Herbstferien", "2025-10-13", "2025-10-25"),
           fetched("Tag der Deutschen Einheit", "2025-10-03", "2025-10-03", HolidayType::publicHoliday),
           fetched("Doppelt", "2025-10-13", "2025-10-25", HolidayType::publicHoliday)});
    // Has the same span as the cached "Herbstferien" and takes its place in the merged list.
    test::waitFor(
        repo->addHoliday(QStringLiteral("Unsere Herbstpause"), DaySpan(day("2025-10-13"), day("2025-10-25")), y2526));
    test::waitFor(repo->addHoliday(QStringLiteral("Studientag"), DaySpan(day("2025-11-20"), day("2025-11-20")), y2526));

    const QList<HolidayEntity> holidays = test::waitFor(repo->getHolidays(y2526));
    // Three cached and two own holidays make five; the one covered by the own autumn break drops
    // out, which leaves four, sorted by start day.
    EXPECT_EQ(shown(holidays), (QStringList{QStringLiteral("Tag der Deutschen Einheit backend 2025-10-03|2025-10-03"),
                                            QStringLiteral("Unsere Herbstpause manual 2025-10-13|2025-10-25"),
                                            QStringLiteral("Studientag manual 2025-11-20|2025-11-20"),
                                            QStringLiteral("Sommerferien backend 2026-07-02|2026-08-12")}));
    const HolidayEntity unity = holidays.first();
    // A cached holiday comes back with an id built from its span and the epoch as its time of
    // change.
    EXPECT_EQ(unity.id, QStringLiteral("cache|2025-10-03|2025-10-03"));
    EXPECT_EQ(unity.type, HolidayType::publicHoliday);
    EXPECT_EQ(unity.updatedAt, Instant::epoch());
    EXPECT_EQ(unity.schoolYear, y2526);
    // Own holidays carry no type, unlike downloaded ones.
    EXPECT_FALSE(holidays.at(1).type.has_value());
    EXPECT_TRUE(holidays.at(1).includesDate(day("2025-10-20")));

    // Own names are stored encrypted only; downloaded names are plain on purpose (local cache).
    EXPECT_FALSE(rawFile().contains("Unsere Herbstpause"));
    // Four were handed in and three are stored. The covered "Herbstferien" is still among them:
    // merging leaves it out of the list, not out of the table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM holiday_cache_entries")), 3);
}

TEST_F(HolidayRepositoryTest, HidingAndShowingADownloadedHolidayFlagsItAndStoresOneRow)
{
    auto repo = repository();
    cache(*repo, {fetched("Herbstferien", "2025-10-13", "2025-10-25"),
                  fetched("Weihnachtsferien", "2025-12-22", "2026-01-05")});
    // Declared before the subscriptions, so the lists outlive the callbacks that write to them.
    std::vector<QList<HolidayEntity>> visible;
    std::vector<QList<HolidayEntity>> managed;
    Subscription watchVisible = repo->watchHolidays(y2526).listen([&](const auto& list) { visible.push_back(list); });
    Subscription watchManaged =
        repo->watchManagedHolidays(y2526).listen([&](const auto& list) { managed.push_back(list); });
    // Both streams must have delivered once before the last element of either list may be read.
    ASSERT_TRUE(test::waitUntil([&] { return !visible.empty() && !managed.empty(); }));
    const HolidayEntity autumn = only(visible.back(), QStringLiteral("Herbstferien"));

    test::waitFor(repo->suppress(autumn));
    // Hiding the same span again must neither fail nor add a second row.
    test::waitFor(repo->suppress(autumn));
    // The visible list loses the holiday, while the managed list keeps both and marks this one as
    // suppressed.
    ASSERT_TRUE(test::waitUntil([&] { return visible.back().size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return only(managed.back(), autumn.name).source == HolidaySource::suppressed; }));
    EXPECT_EQ(managed.back().size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM holidays")), 1);
    const QStringList ids = texts(QStringLiteral("SELECT id FROM holidays"));
    // Two devices of one account derive the same id from the span.
    EXPECT_EQ(ids.first(), encryption->deterministicId(RecordIdInput::holidaySuppressed(QStringLiteral("2025-10-13"),
                                                                                        QStringLiteral("2025-10-25"))));

    // A hidden download counts as a row of the user too, and its name can be read back.
    const QList<HolidayEntity> own = test::waitFor(repo->getAllUserHolidays());
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first().source, HolidaySource::suppressed);
    EXPECT_EQ(own.first().name, QStringLiteral("Herbstferien"));

    // Showing one that was never hidden changes nothing; showing the hidden one brings it back.
    test::waitFor(repo->unsuppress(only(visible.back(), QStringLiteral("Weihnachtsferien"))));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM holidays")), 1);
    // This entity was read before the hiding and still has the source backend, so the hidden row
    // has to be found without relying on the source passed in.
    test::waitFor(repo->unsuppress(autumn));
    ASSERT_TRUE(test::waitUntil([&] { return visible.back().size() == 2; }));
    // Showing a holiday again deletes its row rather than changing a flag in it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM holidays")), 0);
}

TEST_F(HolidayRepositoryTest, ReplacingTheCacheKeepsTheFirstOfOneSpanAndOnlyTouchesItsOwnKey)
{
    auto repo = repository();
    cache(*repo, {fetched("Alt", "2025-10-13", "2025-10-25")});
    // Both share one span and the first wins, so the type below is school, not publicHoliday.
    // "Alt" goes with the old content of this key.
    cache(*repo, {fetched("Osterferien", "2026-03-23", "2026-04-07"),
                  fetched("Ostern doppelt", "2026-03-23", "2026-04-07", HolidayType::publicHoliday)});
    // Another region is another key, so the entries of NI stay as they are.
    cache(*repo, {fetched("Bayern", "2026-03-30", "2026-04-10")}, "BY");

    const QList<HolidayEntity> holidays = test::waitFor(repo->getHolidays(y2526));
    EXPECT_EQ(shown(holidays), QStringList{QStringLiteral("Osterferien backend 2026-03-23|2026-04-07")});
    EXPECT_EQ(holidays.first().type, HolidayType::school);
    // The repository stands for NI but is asked about BY: the arguments count here, not its own
    // region. The next check changes only the year.
    EXPECT_TRUE(test::waitFor(repo->hasCache(QStringLiteral("DE"), QStringLiteral("BY"), y2526)));
    EXPECT_FALSE(test::waitFor(repo->hasCache(QStringLiteral("DE"), QStringLiteral("BY"), QStringLiteral("26/27"))));

    // Another region sees only its own cache; own holidays stay with every region.
    test::waitFor(repo->addHoliday(QStringLiteral("Studientag"), DaySpan(day("2025-11-20"), day("2025-11-20")), y2526));
    auto bavaria = repository("DE", "BY");
    EXPECT_EQ(shown(test::waitFor(bavaria->getHolidays(y2526))),
              (QStringList{QStringLiteral("Studientag manual 2025-11-20|2025-11-20"),
                           QStringLiteral("Bayern backend 2026-03-30|2026-04-10")}));
    // Nothing was ever cached for BW, so just the own holiday is left.
    EXPECT_EQ(shown(test::waitFor(repository("DE", "BW")->getHolidays(y2526))),
              QStringList{QStringLiteral("Studientag manual 2025-11-20|2025-11-20")});
}

TEST_F(HolidayRepositoryTest, OrphanedHiddenHolidaysGoOnlyInsideTheWindow)
{
    auto repo = repository();
    struct Case
    {
        const char* start;
        const char* end;
        bool stillDownloaded;
        bool kept;
    };
    // Each span is hidden first; the last flag says whether its row survives the cleanup.
    const Case cases[] = {
        {"2025-10-13", "2025-10-25", true, true},    // still in the download
        {"2025-12-22", "2026-01-05", false, false},  // gone from the download, inside the window
        {"2025-07-01", "2025-07-10", false, true},   // starts before the window
        {"2026-09-20", "2026-09-30", false, true},   // ends after the window
    };
    QSet<QString> keys;
    for (const Case& c : cases) {
        // No cache entry exists for these spans and the id is empty, so hiding has to work from
        // the holiday passed in alone.
        const HolidayEntity holiday{QString(),       QStringLiteral("x"),    DaySpan(day(c.start), day(c.end)),
                                    y2526,           HolidaySource::backend, HolidayType::school,
                                    Instant::epoch()};
        test::waitFor(repo->suppress(holiday));
        if (c.stillDownloaded) {
            keys.insert(holiday.key());
        }
    }
    // The window of a year from 1 August 2025 to 31 July 2026: 28 days earlier is 4 July 2025, 56
    // days later is 25 September 2026. The third case starts three days too early and the fourth
    // ends five days too late, so both stay although they overlap the window.
    test::waitFor(repo->removeOrphanedSuppressed(DaySpan(day("2025-07-04"), day("2026-09-25")), keys));
    // Three start days remain: 2025-07-01, 2025-10-13 and 2026-09-20.
    QStringList expected;
    for (const Case& c : cases) {
        if (c.kept) {
            expected.append(QString::fromLatin1(c.start));
        }
    }
    expected.sort();  // ISO days sort as text, like the query's ORDER BY
    EXPECT_EQ(texts(QStringLiteral("SELECT start_date FROM holidays ORDER BY start_date")), expected);
}

TEST_F(HolidayRepositoryTest, CountsYearsAndDeletingAYearCoverOwnRowsAndTheCache)
{
    auto repo = repository();
    // An empty set of labels is allowed and counts nothing.
    EXPECT_EQ(test::waitFor(repo->countForYears({})), 0);
    std::vector<QSet<QString>> years;
    // Listening starts before the first write, so the stream has to follow the changes by itself.
    Subscription watching = repo->watchYearsWithHolidays().listen([&](const QSet<QString>& y) { years.push_back(y); });
    cache(*repo, {fetched("Herbstferien", "2025-10-13", "2025-10-25")});
    test::waitFor(repo->addHoliday(QStringLiteral("A"), DaySpan(day("2025-11-20"), day("2025-11-20")), y2526));
    test::waitFor(
        repo->addHoliday(QStringLiteral("B"), DaySpan(day("2026-11-20"), day("2026-11-20")), QStringLiteral("26/27")));
    ASSERT_TRUE(test::waitUntil([&] { return !years.empty() && years.back().size() == 2; }));
    // One cached and two own holidays exist, yet the count is 2. The label 20/21 has no rows and
    // adds nothing.
    EXPECT_EQ(test::waitFor(repo->countForYears({y2526, QStringLiteral("26/27"), QStringLiteral("20/21")})), 2);
    EXPECT_EQ(test::waitFor(repo->getYearsWithHolidays()), (QSet<QString>{y2526, QStringLiteral("26/27")}));

    // Removes the own holiday "A" and the cached autumn break. 26/27 stays because of "B".
    test::waitFor(repo->deleteHolidaysForYear(y2526));
    ASSERT_TRUE(test::waitUntil([&] { return years.back() == QSet<QString>{QStringLiteral("26/27")}; }));
    // With its cache gone, the year counts as not downloaded again.
    EXPECT_FALSE(test::waitFor(repo->hasCache(QStringLiteral("DE"), QStringLiteral("NI"), y2526)));
}

TEST_F(HolidayRepositoryTest, ReadsAreStrictAboutNamesTypesAndSources)
{
    auto repo = repository();
    // Each stored fault fails the year's read and its watch rather than skip the row; the name's also
    // the reads of the own rows.
    struct Case
    {
        const char* what;
        QString breaking;
        QList<SqlValue> args;
        bool ownRows;
    };
    // The first case stores a properly encrypted name, but one bound to the record "other", so it
    // must not open in this row. The second moves the end to 1 October, before the start on 13
    // October. The third stores a date that is not in ISO form.
    const Case cases[] = {
        {"a name sealed for another row",
         QStringLiteral("UPDATE holidays SET encrypted_name = ?"),
         {encryption->encryptField(QStringLiteral("A"), context(QStringLiteral("other"), "holidays.encrypted_name"))},
         true},
        {"a downloaded span that ends before it starts",
         QStringLiteral("UPDATE holiday_cache_entries SET end_date = '2025-10-01'"),
         {},
         false},
        {"an own day that is no day", QStringLiteral("UPDATE holidays SET start_date = '20.11.2025'"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the damage of the round before: own rows are deleted here, and the cache is
        // replaced on the next line.
        test::waitFor(db->remove(QStringLiteral("DELETE FROM holidays")));
        cache(*repo, {fetched("Herbstferien", "2025-10-13", "2025-10-25")});
        test::waitFor(repo->addHoliday(QStringLiteral("A"), DaySpan(day("2025-11-20"), day("2025-11-20")), y2526));
        // Shows that the year reads well before the damage, so the failure below comes from the
        // one statement that follows.
        ASSERT_EQ(test::waitFor(repo->getHolidays(y2526)).size(), 2);
        // Goes straight to the database, since the repository's own methods would not write such
        // values.
        test::waitFor(db->update(c.breaking, c.args));
        EXPECT_ANY_THROW(test::waitFor(repo->getHolidays(y2526)));
        if (c.ownRows) {
            EXPECT_ANY_THROW(test::waitFor(repo->getAllUserHolidays()));
        }
        // A stream does not throw at the listener; the error arrives through the second callback
        // and is kept here.
        std::optional<std::exception_ptr> streamed;
        Subscription watching =
            repo->watchHolidays(y2526).listen([](const auto&) {}, [&](std::exception_ptr error) { streamed = error; });
        EXPECT_TRUE(test::waitUntil([&] { return streamed.has_value(); }));
        // Ended before the next round rewrites the tables it watches.
        watching.cancel();
    }
}

}  // namespace
}  // namespace sorvantik
