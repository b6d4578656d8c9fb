/*
 * Drives the user-facing WebUntis actions, the forced synchronisation, the pull from the grid and
 * the re-import, and compares the toasts they raise with fixed German texts. The fixture replaces
 * the providers behind these actions, so a test scripts an answer on the port, runs an action and
 * reads what was recorded. Recorded toasts are cleared at the start of the sync and reimport
 * helpers, while the port's call lists grow over a whole test. Derived fixtures change what the
 * overrides are built from before they call the base. One test loads the banner strip into a view
 * of its own with the same container.
 */
#include "app/core/providers/provider_scope.h"
#include "app/core/school_year/active_year.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/untis_import_state.h"
#include "app/core/webuntis/untis_import_texts.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/timetable/presentation/tests/timetable_dialogs_fixture.h"
#include "app/features/timetable/presentation/banners/untis_sync_feedback.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "packages/core/app_error.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"
#include "tests/support/settled_click.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <chrono>

namespace sorvantik {
namespace {

// A WebUntis port that answers what the test scripted and remembers what it was asked.
class ScriptedUntisSync final : public IWebUntisSync
{
public:
    // The scripted answers start as an ended session, which brings no result toast of its own, so
    // a test sets just what it is about.
    UntisSyncResult syncResult = UntisSessionEnded{};
    bool syncFails = false;
    ImportAnalysis analysis = ImportSessionEnded{};
    bool analysisFails = false;
    // One pair for each call, holding the force flag and the target date as the caller gave them.
    QList<std::pair<bool, std::optional<CalendarDay>>> syncs;
    QStringList analysed;

    QCoro::Task<UntisSyncResult> syncTeacherTimetable(bool force, std::optional<CalendarDay> targetDate) override
    {
        // Recorded before the scripted failure, so a call that throws is counted as well.
        syncs.append({force, targetDate});
        if (syncFails) {
            // As this is a coroutine, the exception is kept in the task and reaches the caller
            // when the task is awaited.
            throw StateError(QStringLiteral("Keine Sitzung"));
        }
        co_return syncResult;
    }
    QCoro::Task<UntisSyncResult> fetchTimegrid() override { co_return UntisSessionEnded{}; }
    QCoro::Task<std::optional<UntisSchoolYearDates>> fetchSchoolYearDates(int) override { co_return std::nullopt; }
    QCoro::Task<ImportAnalysis> analyzeMissingClassesForYear(QString label, UntisProgress) override
    {
        analysed.append(label);
        if (analysisFails) {
            throw StateError(QStringLiteral("Keine Zugangsdaten"));
        }
        co_return analysis;
    }
    QCoro::Task<FullYearImport> syncFullYear(QString, UntisProgress, SchoolYearConfigSet) override
    {
        // These tests do not expect this call, so one that happens fails loudly instead of passing
        // with a made-up import.
        throw StateError(QStringLiteral("nicht erwartet"));
        // Never reached, but the co_return makes the function a coroutine, so the throw above
        // travels through the task rather than out of the call itself.
        co_return FullYearImport{FromWebUntis{}, DaySpan(CalendarDay::of(2025, 8, 1), CalendarDay::of(2026, 7, 31))};
    }
    QCoro::Task<void> testCredentials(QString, QString, QString, QString) override { co_return; }
};

// Forgetting the markers fails, so the removal of the imported plan fails.
class FailingSyncState final : public IUntisSyncStateRepository
{
public:
    QCoro::Task<QMap<CalendarDay, Instant>> getWeekMarkers(QList<CalendarDay>) override { co_return {}; }
    QCoro::Task<void> setWeekMarkers(QList<CalendarDay>, Instant) override { co_return; }
    QCoro::Task<void> setRejection(UntisRejection, Instant) override { co_return; }
    QCoro::Task<void> clearRejection() override { co_return; }
    QCoro::Task<std::optional<StoredUntisRejection>> lastRejection() override { co_return std::nullopt; }
    QCoro::Task<void> clearAll() override
    {
        // Throws inside the task for the same reason: the co_return after it is what turns the
        // function into a coroutine.
        throw StateError(QStringLiteral("Datenbank gesperrt"));
        co_return;
    }
};

// The fixed present for the actions, a Monday. Ages such as "vor 3 min" are counted back from it,
// so the texts do not depend on the real clock.
const Instant now = Instant::parseIso(QStringLiteral("2025-10-06T10:00:00Z"));

// The WebUntis actions over the session of 25/26 with a scripted port; every toast is recorded
// as "kind: text".
class UntisActionsTest : public test::TimetableDialogsTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> overrides;
        overrides.push_back(webUntisSyncPortProvider.overrideWithValue(std::shared_ptr<IWebUntisSync>(port)));
        // The site is taken at the moment the overrides are built; replacing the member afterwards
        // would not change the provider.
        overrides.push_back(untisFetchSiteProvider.overrideWithValue(site));
        overrides.push_back(currentInstantProvider.overrideWithValue(now));
        // Not connected, nothing refused.
        overrides.push_back(untisImportProvider.overrideWithValue(AsyncValue<UntisImport>::data(UntisImport::none)));
        overrides.push_back(
            untisRejectionProvider.overrideWithValue(AsyncValue<std::optional<UntisRejection>>::data(std::nullopt)));
        // Read while the list is built, so a derived fixture has to set the flag before it calls
        // this method.
        if (failingSyncState) {
            overrides.push_back(untisSyncStateRepositoryProvider.overrideWithValue(
                std::shared_ptr<IUntisSyncStateRepository>(std::make_shared<FailingSyncState>())));
        }
        return overrides;
    }
    void SetUp() override
    {
        test::TimetableDialogsTest::SetUp();
        showPage();
        // The lambda writes into this fixture, while the controller is reached through instance()
        // and is not owned here. The connection is therefore kept, so that TearDown can cut it.
        toasts = QObject::connect(&ToastController::instance(), &ToastController::currentAssigned, [this] {
            // The signal may also come when no toast is current; then there is nothing to record.
            if (const auto& toast = ToastController::instance().current()) {
                // Whatever is neither an error nor a success is recorded as "info".
                const char* kind = toast->kind == ToastKind::error     ? "error"
                                   : toast->kind == ToastKind::success ? "success"
                                                                       : "info";
                shown.append(QString::fromLatin1(kind) + QStringLiteral(": ") + toast->message);
            }
        });
    }
    void TearDown() override
    {
        // Cut before the base tears down, so that a toast raised during the teardown no longer
        // reaches the list.
        QObject::disconnect(toasts);
        test::TimetableDialogsTest::TearDown();
    }
    void sync()
    {
        // Each run starts with an empty list, so the expectation covers the toasts of this run
        // alone.
        shown.clear();
        test::waitFor(triggerForcedUntisSync(page(), *container, monday));
    }
    // Runs the re-import, answering its question with the named button.
    void reimport(const char* answer)
    {
        shown.clear();
        // Started but not yet awaited: the action stops at its question, and waiting here would
        // block before the button below could be clicked.
        auto running = reimportUntisTimetable(page(), *container);
        test::clickSettled(*qml, QString::fromLatin1(answer));
        test::waitFor(std::move(running));
        // The question has gone before the next one opens.
        EXPECT_TRUE(test::waitUntil([this] {
            QQuickItem* button = qml->findInWindow(QStringLiteral("dialogConfirm"));
            return button == nullptr || !button->isVisible();
        }));
    }

    // Shared with the provider override, so a test can change the script after the container has
    // been built.
    std::shared_ptr<ScriptedUntisSync> port = std::make_shared<ScriptedUntisSync>();
    std::shared_ptr<UntisFetchSite> site = std::make_shared<UntisFetchSite>(UntisFetchOnDevice{});
    bool failingSyncState = false;
    // The Monday one week after the fixed present; the tests use it as the week to synchronise.
    const CalendarDay monday = CalendarDay::of(2025, 10, 13);
    QMetaObject::Connection toasts;
    QStringList shown;
};

TEST_F(UntisActionsTest, EachSynchronisationResultAnswersWithItsToast)
{
    using std::chrono::seconds;
    // The expected toast for findings is built from this same list through untisFindingsSummary,
    // so the case checks that the summary is passed on and not how it is worded.
    const QList<UntisImportFinding> findings{UntisIncompleteRow{QStringLiteral("17")}};
    struct Case
    {
        const char* name;
        UntisSyncResult result;
        QStringList expected;
    };
    // The age in the fresh case is 3 * 60 + 50 = 230 seconds and is expected as 3 minutes, so it
    // is cut down to whole minutes and not rounded to 4. The last two cases expect no toast at
    // all.
    const Case cases[] = {
        {"failed",
         UntisFailed{std::make_exception_ptr(StateError(QStringLiteral("kaputt")))},
         {"error: Stundenplan konnte nicht abgerufen werden."}},
        {"read-only", UntisReadonly{}, {"info: Im Nur-Lese-Modus wird der Stundenplan nicht abgerufen."}},
        {"rejected",
         UntisRejected{UntisRejection{UntisRejectionKind::credentials, {}}},
         {"error: WebUntis lehnt den Abgleich ab – Benutzername oder Passwort stimmen nicht."}},
        {"not configured",
         UntisNotConfigured{},
         {"info: WebUntis ist nicht verbunden – du kannst die Stunden selbst anlegen."}},
        {"fresh, time unknown", UntisFresh{std::nullopt}, {"info: Stundenplan ist aktuell."}},
        {"fresh three minutes ago",
         UntisFresh{now.minus(seconds(3 * 60 + 50))},
         {"info: Stundenplan ist aktuell (zuletzt vor 3 min aktualisiert)."}},
        {"no time grid",
         UntisNoTimegrid{},
         {"error: WebUntis lieferte kein Stundenraster – der Abgleich wurde abgebrochen."}},
        {"fetched with findings", UntisFetched{findings}, {"info: " + *untisFindingsSummary(findings)}},
        {"fetched cleanly", UntisFetched{}, {}},
        {"session ended", UntisSessionEnded{}, {}},
    };
    for (const Case& c : cases) {
        port->syncResult = c.result;
        sync();
        EXPECT_EQ(shown, c.expected) << c.name;
    }
    // The list was not cleared between the runs, so its size shows that every case reached the
    // port exactly once.
    ASSERT_EQ(port->syncs.size(), qsizetype(std::size(cases)));
    // The forced synchronisation has to pass true along with the Monday it was given.
    EXPECT_EQ(port->syncs.first(), (std::pair<bool, std::optional<CalendarDay>>{true, monday}));

    // A port that throws is told apart from one that returns UntisFailed: here the toast is an
    // info, there an error.
    port->syncFails = true;
    sync();
    EXPECT_EQ(shown, QStringList{QStringLiteral("info: Stundenplan-Abruf ist derzeit nicht möglich.")});
    EXPECT_TRUE(qml->takeWarnings().isEmpty());
}

TEST_F(UntisActionsTest, PullingTheGridSynchronisesTheShownWeek)
{
    port->syncResult = UntisFresh{std::nullopt};
    // Navigates by the Wednesday, 15 October; the date sent to the port must still be Monday, 13
    // October.
    container->notifier(timetableNavProvider)->goToWeekOf(monday.addDays(2));
    test::waitFor(triggerWebUntisSyncFromGrid(page(), *container));
    ASSERT_EQ(port->syncs.size(), 1);
    EXPECT_EQ(port->syncs.first().second, monday);
    EXPECT_EQ(shown, QStringList{QStringLiteral("info: Stundenplan ist aktuell.")});
}

TEST_F(UntisActionsTest, TheReimportReportsEachAnalysisAndNamesAnUnknownYear)
{
    const QString label = container->read(activeYearProvider);
    // The label is part of the expected texts below, so a different active year stops the test
    // here.
    ASSERT_EQ(label, QStringLiteral("25/26"));
    const QString loading = QStringLiteral("info: Stundenplan für 25/26 wird neu aus WebUntis geladen…");
    const QString imported = QStringLiteral("success: Stundenplan neu importiert.");
    struct Case
    {
        const char* name;
        ImportAnalysis analysis;
        bool fails;
        QStringList expected;
    };
    // In the throwing case the analysis value plays no part, because the port throws before
    // returning it. The ended session leaves the loading toast alone, with neither success nor
    // error after it.
    const Case cases[] = {
        {"failure",
         ImportFailure{std::make_exception_ptr(StateError(QStringLiteral("weg")))},
         false,
         {loading, "error: Stundenplan konnte nicht neu geladen werden."}},
        {"a throwing import",
         ImportSessionEnded{},
         true,
         {loading, "error: Stundenplan konnte nicht neu geladen werden."}},
        // Nothing came back, so it must not read as success.
        {"year unknown",
         ImportYearUnknown{label},
         false,
         {loading, "info: WebUntis kennt das Schuljahr 25/26 nicht – es wurden keine Stunden geladen."}},
        {"no lessons", ImportNoLessons{DaySpan(monday, monday)}, false, {loading, imported}},
        {"all linked", ImportAllLinked{}, false, {loading, imported}},
        {"candidates", ImportCandidates{}, false, {loading, imported}},
        {"session ended", ImportSessionEnded{}, false, {loading}},
    };
    for (const Case& c : cases) {
        port->analysis = c.analysis;
        port->analysisFails = c.fails;
        reimport("dialogConfirm");
        EXPECT_EQ(shown, c.expected) << c.name;
    }
    // The list constructor repeats the label once per case, so this checks the number of analyses
    // and their year in one go. The throwing case counts too, since the port records the label
    // first.
    EXPECT_EQ(port->analysed, QStringList(qsizetype(std::size(cases)), label));
    EXPECT_TRUE(qml->takeWarnings().isEmpty());
}

TEST_F(UntisActionsTest, ACancelledReimportChangesNothing)
{
    reimport("dialogCancel");
    // Not even the loading toast may appear, so the question has to come before it.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(port->analysed.isEmpty());
}

TEST_F(UntisActionsTest, TheStripOverTheSessionOffersNothingToSyncWithoutWebUntis)
{
    // Monday to Friday of the coming week, nothing planned.
    const DaySlots slots = DaySlots::of({});
    const DayPeriods periods = DayPeriods::of(slots, 0);
    QList<TimetableDayData> days;
    // Weekdays count from 1 for Monday to 5 for Friday, and all five days share the same empty
    // slots and periods.
    for (int weekday = 1; weekday <= 5; ++weekday) {
        days.append(TimetableDayData{weekday, {}, {}, DayBlock::none, std::nullopt});
    }
    const auto week = std::make_shared<const TimetableWeek>(TimetableWeek{monday, days, DayPeriods::week({periods}),
                                                                          QList<DayPeriods>(5, periods),
                                                                          QList<DaySlots>(5, slots), 0, 0, false});
    test::QmlView strip(QSize(900, 300));
    // Set before the load, because the week binding in the scene reads it while the scene is
    // created.
    strip.engine().rootContext()->setContextProperty(QStringLiteral("shownWeek"),
                                                     QVariant::fromValue(SharedTimetableWeek(week)));
    ASSERT_TRUE(strip.load(QByteArray(R"(
import QtQuick
import Sorvantik.Providers
import Sorvantik.Timetable
ProviderScope {
    TimetableBanners { objectName: "strip"; width: 900; week: shownWeek }
}
)")));
    // This view is separate from the fixture's page, so its scope has to be given the container
    // that holds the overrides.
    qobject_cast<ProviderScope*>(strip.root())->setContainer(container.get());
    // The empty week's notice without a button: WebUntis is not connected.
    QQuickItem* empty = nullptr;
    // Matches by object name and title together, since other banners in the strip may carry the
    // same object name.
    std::function<void(QQuickItem*)> look = [&](QQuickItem* at) {
        if (at->objectName() == QStringLiteral("bannerTitle")
            && at->property("text").toString() == QStringLiteral("Noch kein Stundenplan")) {
            empty = at;
        }
        for (QQuickItem* child : at->childItems()) {
            look(child);
        }
    };
    // The notice may appear some time after the container is set, so the search is repeated until
    // it has found the title.
    ASSERT_TRUE(test::waitUntil([&] {
        look(strip.root());
        return empty != nullptr;
    }));
    // Tiles of 44 (others may join by the time of day) and the space of 16 below them.
    QQuickItem* shown = strip.find<QQuickItem>(QStringLiteral("strip"));
    // Renders on each attempt so that the layout can settle. The bound is 44 + 16 = 60, and it is
    // a minimum because further tiles only add height.
    EXPECT_TRUE(test::waitUntil([&] {
        strip.render();
        return shown->implicitHeight() >= 44 + 16;
    })) << shown->implicitHeight();
    // The action button is looked up inside the tile of this notice, two levels above its title,
    // so that a button in another tile cannot be taken for it.
    QQuickItem* tile = empty->parentItem()->parentItem();
    EXPECT_FALSE(test::findItem(tile, QStringLiteral("bannerAction"))->isVisible());
}

class FailingRemovalTest : public UntisActionsTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // Set before the base builds its list, which adds the failing repository only when the
        // flag is already true.
        failingSyncState = true;
        return UntisActionsTest::extraOverrides();
    }
};

TEST_F(FailingRemovalTest, AReimportWhoseDeletionFailsSaysSoAndImportsNothing)
{
    reimport("dialogConfirm");
    // The error stands alone without the loading toast, so the deletion runs before the loading is
    // announced, and its failure ends the re-import.
    EXPECT_EQ(shown, QStringList{QStringLiteral("error: Der importierte Stundenplan konnte nicht gelöscht werden.")});
    EXPECT_TRUE(port->analysed.isEmpty());
}

class DisplayOnlyTest : public UntisActionsTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // Replaced before the base call, which puts the current site into the override.
        site = std::make_shared<UntisFetchSite>(UntisFetchDisplayOnly{});
        return UntisActionsTest::extraOverrides();
    }
};

TEST_F(DisplayOnlyTest, TheDisplayOnlySiteExplainsWhereThePlanIsFetched)
{
    sync();
    EXPECT_EQ(shown, QStringList{QStringLiteral(
                         "info: Den Stundenplan aus WebUntis holt die App auf iPhone, iPad, Android oder Mac. Einmal "
                         "dort verbunden, erscheint er überall – auch hier im Browser.")});
    // The action answers from the site alone and must not ask the port.
    EXPECT_TRUE(port->syncs.isEmpty());
}

}  // namespace
}  // namespace sorvantik
