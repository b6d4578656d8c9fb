/*
 * Checks the German text, tone and time flag that a sync status produces, first as a plain
 * function over a table of cases and then through a tile bound to live providers. In the fixture,
 * a session container supplies preferences, a manual clock and the status notifier, and the root
 * container hands that session to the tile through its scope. A test writes the last sync time to
 * the preferences, reports a status and waits for the subtitle to follow. The expected times are
 * local ones, so both parts pin the zone to Berlin before they build dates.
 */
#include "app/core/prefs/app_prefs.h"
#include "app/core/presentation/presentation_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"
#include "app/features/settings/sync_status_tile.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace std::chrono_literals;

// Qt::LocalTime means the zone of the running process, so a ScopedTimeZone has to be in force
// before this is called.
QDateTime local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

Instant at(int y, int mo, int d, int h, int mi)
{
    return Instant::fromDateTime(local(y, mo, d, h, mi));
}

TEST(SyncStatusTileTest, EachStatusWithAndWithoutALastTime)
{
    const test::ScopedTimeZone berlin("Europe/Berlin");
    const QDateTime now = local(2026, 3, 10, 14, 5);
    const std::optional<Instant> today = at(2026, 3, 10, 9, 7);
    // Only 14 hours and 6 minutes before now, yet on another calendar day, so a rule based on
    // elapsed hours would print the bare 23:59.
    const std::optional<Instant> yesterdayLate = at(2026, 3, 9, 23, 59);
    const QString errors =
        QStringLiteral("Synchronisiert mit Fehlern – einzelne Änderungen konnten nicht übertragen werden");
    const QString tooOld = QStringLiteral("Abgleich pausiert bis zum App-Update – deine Daten bleiben auf dem Gerät");
    const QString unreachable = QStringLiteral(
        "Nicht synchronisiert – Server nicht erreichbar. Deine Änderungen bleiben auf dem Gerät und werden später "
        "übertragen.");
    const QString serverError = QStringLiteral("Nicht synchronisiert – Server-Fehler. Deine Änderungen bleiben auf "
                                               "dem Gerät, die App versucht es später erneut.");
    const QString storageFull = QStringLiteral("Nicht synchronisiert – Speicher voll. Gib auf diesem Gerät "
                                               "Speicherplatz frei, dann geht der Abgleich weiter.");
    const QString failed = QStringLiteral("Nicht synchronisiert – der Abgleich ist fehlgeschlagen. Deine Änderungen "
                                          "bleiben auf dem Gerät, die App versucht es später erneut.");
    struct Case
    {
        const char* name;
        SyncStatus status;
        std::optional<Instant> last;
        // The flag at the end of the expected line is true just in the four rows whose text holds
        // a time; "syncing" and "with errors" are given today's time as well and still expect
        // false.
        SyncStatusLine line;
        // Last and defaulted, so rows without a failure can leave it out. "error, no reason"
        // relies on this and expects the same text as SyncFailure::other.
        std::optional<SyncFailure> failure = std::nullopt;
    };
    // "with errors after a failure" passes unreachable along with syncedWithErrors and expects the
    // plain errors text: a failure left over from an earlier run must not change it.
    const Case cases[] = {
        {"synced, never", SyncStatus::synced, std::nullopt, {SyncTone::success, "Online", false}},
        {"synced, today",
         SyncStatus::synced,
         today,
         {SyncTone::success, "Online · zuletzt synchronisiert 09:07", true}},
        {"synced, yesterday 23:59",
         SyncStatus::synced,
         yesterdayLate,
         {SyncTone::success, "Online · zuletzt synchronisiert 09.03.2026, 23:59", true}},
        {"offline, never", SyncStatus::offline, std::nullopt, {SyncTone::muted, "Offline · noch kein Abgleich", false}},
        {"offline, today", SyncStatus::offline, today, {SyncTone::muted, "Offline · letzter Abgleich 09:07", true}},
        {"offline, yesterday",
         SyncStatus::offline,
         yesterdayLate,
         {SyncTone::muted, "Offline · letzter Abgleich 09.03.2026, 23:59", true}},
        {"syncing", SyncStatus::syncing, today, {SyncTone::activity, "Synchronisiert…", false}},
        {"rebuilding",
         SyncStatus::rebuilding,
         std::nullopt,
         {SyncTone::activity, "Gleicht nach langer Pause alles neu ab.", false}},
        {"with errors", SyncStatus::syncedWithErrors, today, {SyncTone::error, errors, false}},
        // Some changes refused is not the same as nothing transferred: the latter says why.
        {"error, unreachable",
         SyncStatus::error,
         today,
         {SyncTone::error, unreachable, false},
         SyncFailure::unreachable},
        {"error, server", SyncStatus::error, today, {SyncTone::error, serverError, false}, SyncFailure::serverError},
        {"error, storage", SyncStatus::error, today, {SyncTone::error, storageFull, false}, SyncFailure::storageFull},
        {"error, other", SyncStatus::error, std::nullopt, {SyncTone::error, failed, false}, SyncFailure::other},
        {"error, no reason", SyncStatus::error, std::nullopt, {SyncTone::error, failed, false}},
        {"with errors after a failure",
         SyncStatus::syncedWithErrors,
         today,
         {SyncTone::error, errors, false},
         SyncFailure::unreachable},
        {"format too old", SyncStatus::formatTooOld, today, {SyncTone::error, tooOld, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(syncStatusLine(c.status, c.failure, c.last, now), c.line);
    }
    // The local day decides, not the UTC day: 00:30 in Berlin is the previous day in UTC.
    EXPECT_EQ(zeitLabel(at(2026, 3, 10, 0, 30), now), QStringLiteral("00:30"));
}

// The tile over an open session, where the engine reports its status, whose app clock the test
// moves: the bare time becomes the dated form when the clock passes midnight, and the tile stops
// following the clock once no time shows.
class SyncStatusTileRootTest : public ::testing::Test
{
protected:
    // The start lies 50 ms before midnight, still on 9 March, so a stored 23:50 of that day shows
    // without its date until the day changes.
    void SetUp() override
    {
        // The app clock's first tick waits for the next full minute: a moment away.
        clock->setLocal(QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59, 950), Qt::LocalTime));
        // The scope gets its container before the tile gets the scope, so the tile can find its
        // providers as soon as it is attached.
        scope.setContainer(&root);
        tile.setScope(&scope);
    }
    void TearDown() override
    {
        // Detached first, so that the tile no longer depends on the session when that container is
        // disposed.
        tile.setScope(nullptr);
        session->dispose();
    }

    void report(SyncStatus status) { session->notifier(syncStatusProvider)->report(status); }

    // Members are built in this order and destroyed in reverse: the zone is in force before the
    // others exist and is released last, and the tile goes before the scope and the containers it
    // uses.
    const test::ScopedTimeZone berlin{"Europe/Berlin"};
    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    // The clock goes in as a const Clock, while the test keeps its ManualClock pointer to the same
    // object and moves the time through it.
    std::shared_ptr<Container> session = std::make_shared<Container>(std::vector<Override>{
        appPrefsProvider.overrideWithValue(prefs),
        clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
        currentTimeProvider.overrideWith([] { return std::make_shared<CurrentTimeNotifier>(20ms); }),
    });
    // The tile is scoped to the root, so the session, and with it the notifier that report()
    // drives, reaches it through this override.
    Container root{{
        appPrefsProvider.overrideWithValue(prefs),
        openSessionContainerProvider.overrideWith([this](Ref&) { return session; }),
    }};
    ProviderScope scope;
    SyncStatusTile tile;
};

TEST_F(SyncStatusTileRootTest, TheBareTimeTurnsIntoTheDateWhenTheClockPassesMidnight)
{
    EXPECT_EQ(tile.title(), QStringLiteral("Synchronisierung"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Offline · noch kein Abgleich"));
    EXPECT_FALSE(tile.ticking());

    // The write is awaited before the status is reported, so the time is already stored when the
    // tile turns to synced.
    test::waitFor(prefs->write(PrefKeys::lastLocalSyncAt, at(2026, 3, 9, 23, 50).toIso()));
    report(SyncStatus::synced);
    ASSERT_TRUE(test::waitUntil([&] { return tile.subtitle() == u"Online · zuletzt synchronisiert 23:50"; }));
    EXPECT_EQ(tile.tone(), SyncStatusTile::Tone::Success);
    EXPECT_TRUE(tile.ticking());

    // The stored instant stays as it is; the current day changes from 9 to 10 March, and with it
    // the form of the time.
    clock->setLocal(local(2026, 3, 10, 0, 0));
    EXPECT_TRUE(
        test::waitUntil([&] { return tile.subtitle() == u"Online · zuletzt synchronisiert 09.03.2026, 23:50"; }));

    // Without a time on show the clock is let go.
    report(SyncStatus::syncing);
    // The stored time is still there, but the syncing text does not show it, which is why
    // ticking() has to drop to false.
    ASSERT_TRUE(test::waitUntil([&] { return tile.subtitle() == u"Synchronisiert…"; }));
    EXPECT_EQ(tile.tone(), SyncStatusTile::Tone::Activity);
    EXPECT_FALSE(tile.ticking());
}

TEST_F(SyncStatusTileRootTest, AStoredTimeThatDoesNotParseCountsAsNone)
{
    // This text is no ISO time, so the tile must end up with the line the table expects for synced
    // without a time.
    test::waitFor(prefs->write(PrefKeys::lastLocalSyncAt, QStringLiteral("gestern Abend")));
    report(SyncStatus::synced);
    ASSERT_TRUE(test::waitUntil([&] { return tile.subtitle() == u"Online"; }));
    EXPECT_FALSE(tile.ticking());
}

}  // namespace
}  // namespace sorvantik
