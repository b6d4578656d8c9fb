/*
 * Checks what a user learns about the WebUntis import: the German titles, hints and summaries, the
 * import state derived from credentials, lessons and the last refusal, and the outcome of a
 * time-grid fetch. The text and fetch tests call the functions directly, while the state tests put
 * fakes behind the providers of a Container and let the derivation run on them. They hold
 * subscriptions on the derived providers, wait until loading has ended and only then compare. The
 * last fixture uses the real service in place of the fake sync queries, so saving, refusing and
 * clearing credentials move the state while the lessons answer stays scripted.
 */
#include "app/core/webuntis/tests/web_untis_import_fixture.h"
#include "app/core/webuntis/untis_import_state.h"
#include "app/core/webuntis/untis_import_texts.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "packages/injection/provider_kinds.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::WebUntisClientTest;

TEST(UntisImportTextsTest, EveryRejectionKindHasItsTitleAndHintWithAndWithoutACode)
{
    struct Case
    {
        UntisRejectionKind kind;
        // Empty when the refusal came without a number. The kind `other` is listed with and
        // without one, because its texts differ between the two.
        std::optional<int> code;
        const char* title;
        const char* hint;
    };
    // The number reaches the user only where the kind alone says too little: -32601 shows in the
    // hint of appRequest, -8998 in title and hint of `other`. For credentials, -8504 appears in
    // neither text.
    const Case cases[] = {
        {UntisRejectionKind::credentials, -8504, "WebUntis: Zugangsdaten stimmen nicht",
         "Benutzername oder Passwort stimmen nicht"},
        {UntisRejectionKind::noRight, -8509, "WebUntis: kein Zugriff auf den Stundenplan",
         "der Zugang darf den Stundenplan nicht abrufen"},
        {UntisRejectionKind::unknownSchool, std::nullopt, "WebUntis: Schule oder Server unbekannt",
         "Server oder Schulkennung stimmen nicht"},
        {UntisRejectionKind::serverError, 500, "WebUntis-Server meldet einen Fehler",
         "der WebUntis-Server meldet einen Fehler, später erneut versuchen"},
        {UntisRejectionKind::appRequest, -32601, "WebUntis versteht die Anfrage der App nicht",
         "die Anfrage der App passt nicht zu WebUntis (Fehler -32601)"},
        {UntisRejectionKind::dateNotAllowed, -7004, "WebUntis: Zeitraum nicht freigegeben",
         "für diesen Zeitraum gibt WebUntis keinen Stundenplan frei"},
        {UntisRejectionKind::other, -8998, "WebUntis meldet Fehler -8998",
         "WebUntis meldet Fehler -8998, Zugangsdaten prüfen"},
        {UntisRejectionKind::other, std::nullopt, "WebUntis lehnt den Abgleich ab",
         "WebUntis meldet einen Fehler, Zugangsdaten prüfen"},
    };
    for (const Case& c : cases) {
        const UntisRejection rejection{c.kind, c.code};
        SCOPED_TRACE(rejection.toString().toStdString());
        // The expected texts are plain char strings with umlauts, so they have to be read as UTF-8
        // before they are compared.
        EXPECT_EQ(untisRejectionTitle(rejection), QString::fromUtf8(c.title));
        EXPECT_EQ(untisRejectionHint(rejection), QString::fromUtf8(c.hint));
    }
}

TEST(UntisImportTextsTest, TheFindingsSummaryCountsInSentenceOrderWithSingularAndPlural)
{
    const UntisImportFinding offGrid = UntisOffGridLesson{
        CalendarDay::of(2025, 9, 1), ClockSpan::fromWire(QStringLiteral("07:00-07:40")), std::nullopt};
    const UntisImportFinding incomplete = UntisIncompleteRow{QStringLiteral("17")};
    const UntisImportFinding skipped = UntisTimegridUnitSkipped{1, 2, TimegridRowFault{}};
    const UntisImportFinding duplicate = UntisTimegridDuplicatePeriod{2, 3};
    const UntisImportFinding renumbered = UntisTimegridDayRenumbered{4};
    struct Case
    {
        QList<UntisImportFinding> findings;
        // No value means that there is nothing to tell, which is not the same as an empty
        // sentence.
        std::optional<QString> summary;
    };
    // The order of the sentence is fixed and does not follow the list. In the row that starts with
    // a duplicate, the one incomplete row is still named first, then the duplicate and the skipped
    // unit are added up to 2 grid units, and the renumbered day is not counted.
    const Case cases[] = {
        {{}, std::nullopt},
        {{offGrid, offGrid, skipped},
         QStringLiteral("2 Einträge liegen außerhalb deines Stundenrasters (Tageszeile). Nicht übernommen: 1 "
                        "Raster-Einheit mit Befund.")},
        {{incomplete, incomplete, incomplete},
         QStringLiteral("Nicht übernommen: 3 Zeilen ohne Datum oder gültige Zeitspanne.")},
        {{offGrid}, QStringLiteral("1 Eintrag liegt außerhalb deines Stundenrasters (Tageszeile).")},
        {{duplicate, incomplete, skipped, renumbered},
         QStringLiteral("Nicht übernommen: 1 Zeile ohne Datum oder gültige Zeitspanne, 2 Raster-Einheiten mit "
                        "Befund.")},
        // Days numbered anew are no loss: nothing to say.
        {{renumbered}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(untisFindingsSummary(c.findings), c.summary);
    }
}

// What the state is derived from, with the order it was asked in.
class ScriptedUntisAccess final : public IWebUntisSyncQueries, public IUntisLessonQueries
{
public:
    std::optional<UntisCredentials> credentials;
    bool lessons = false;
    std::optional<UntisRejection> rejection;
    // Shared by the methods of both interfaces, so the order of questions across them can be
    // compared. An entry is added when the task runs, before it answers.
    QStringList asked;

    QCoro::Task<std::optional<UntisRejection>> lastRejection() override
    {
        asked.append(QStringLiteral("rejection"));
        co_return rejection;
    }
    QCoro::Task<std::optional<UntisCredentials>> getStoredCredentials() override
    {
        asked.append(QStringLiteral("credentials"));
        co_return credentials;
    }
    QCoro::Task<bool> hasAnyImportedLessons() override
    {
        asked.append(QStringLiteral("lessons"));
        co_return lessons;
    }
    // The interface demands these two streams; the tests here compare nothing that comes from
    // them.
    Stream<QList<UntisLessonEntity>> watchLessonsInRange(DaySpan, SchoolYearScope) override { return {}; }
    Stream<QList<CalendarDay>> watchDistinctLessonDatesForClass(QString, DaySpan) override { return {}; }
};

TEST(UntisImportStateTest, TheFourStatesFollowCredentialsLessonsAndTheRefusal)
{
    const UntisCredentials stored{QStringLiteral("demo"), QStringLiteral("Demo Schule"), QStringLiteral("mueller"),
                                  QStringLiteral("geheim")};
    const UntisRejection refused{UntisRejectionKind::credentials, -8504};
    struct Case
    {
        // The three flags say what is present; the loop turns them into the stored credentials and
        // the refusal above.
        bool credentials;
        bool lessons;
        bool rejection;
        UntisImport state;
    };
    // Without credentials only the lessons decide, even if a refusal is still stored: false, true,
    // true is orphaned. With credentials the lessons no longer matter, and the refusal alone
    // separates disrupted from live.
    const Case cases[] = {
        {false, false, false, UntisImport::none},   {false, true, false, UntisImport::orphaned},
        {false, true, true, UntisImport::orphaned}, {true, false, false, UntisImport::live},
        {true, true, false, UntisImport::live},     {true, false, true, UntisImport::disrupted},
    };
    for (const Case& c : cases) {
        // A new fake and a new container for each case, so that neither the recorded questions nor
        // derived values carry over from the case before.
        auto access = std::make_shared<ScriptedUntisAccess>();
        access->credentials = c.credentials ? std::optional(stored) : std::nullopt;
        access->lessons = c.lessons;
        access->rejection = c.rejection ? std::optional(refused) : std::nullopt;
        // Both overrides point to the same object, which is what puts the questions of two
        // interfaces into one list.
        Container container(
            {webUntisSyncQueriesProvider.overrideWithValue(std::shared_ptr<IWebUntisSyncQueries>(access)),
             untisLessonQueriesProvider.overrideWithValue(std::shared_ptr<IUntisLessonQueries>(access))});
        // No callback is needed. The subscriptions are held until the end of the iteration, so
        // both providers have a listener while the test polls them.
        const Subscription follow = container.listen(untisImportOrNoneProvider, {});
        const Subscription followRejection = container.listen(untisRejectionProvider, {});
        // This has to be an ASSERT: valueOrNull returns a pointer, and the next line dereferences
        // it without a check.
        ASSERT_TRUE(test::waitUntil([&] { return !container.read(untisImportProvider).isLoading(); }));
        EXPECT_EQ(*container.read(untisImportProvider).valueOrNull(), c.state);
        EXPECT_EQ(container.read(untisImportOrNoneProvider), c.state);
        // The same three questions come in the same order in every case, even when the first
        // answer already rules out live and disrupted. Only the first three are compared, since
        // following the rejection provider may add more.
        EXPECT_EQ(access->asked.mid(0, 3),
                  (QStringList{QStringLiteral("credentials"), QStringLiteral("lessons"), QStringLiteral("rejection")}));
        ASSERT_TRUE(test::waitUntil([&] { return !container.read(untisRejectionProvider).isLoading(); }));
        // A stored refusal is passed on only in the disrupted state. The case false, true, true
        // has one as well, but without credentials the provider has to answer with none.
        const std::optional<UntisRejection> expected =
            c.state == UntisImport::disrupted ? std::optional(refused) : std::nullopt;
        EXPECT_EQ(*container.read(untisRejectionProvider).valueOrNull(), expected);
    }
}

// WebUntis' time-grid fetch as a script, counted.
class ScriptedTimegridFetch final : public IWebUntisSync, public ITimegridQueries
{
public:
    // A function rather than a value, so that a test can also script a fetch that throws. It runs
    // inside the coroutine, so the exception reaches whoever awaits the task.
    std::function<UntisSyncResult()> result = [] { return UntisSyncResult(UntisFresh{}); };
    int fetches = 0;
    // An empty grid, unlike kSchoolGrid, so a test can tell the grid read through the queries from
    // the one that was fetched.
    TimegridUnitList units = std::make_shared<const std::vector<TimegridUnitEntity>>();

    QCoro::Task<UntisSyncResult> fetchTimegrid() override
    {
        // Counted before the script runs, so a fetch that throws is counted too.
        ++fetches;
        co_return result();
    }
    Stream<TimegridUnitList> watchTimegrid() override { return {}; }
    QCoro::Task<TimegridUnitList> getTimegrid() override { co_return std::as_const(units); }
    QCoro::Task<UntisSyncResult> syncTeacherTimetable(bool, std::optional<CalendarDay>) override
    {
        co_return UntisFresh{};
    }
    QCoro::Task<std::optional<UntisSchoolYearDates>> fetchSchoolYearDates(int) override { co_return std::nullopt; }
    QCoro::Task<ImportAnalysis> analyzeMissingClassesForYear(QString, UntisProgress) override
    {
        co_return ImportSessionEnded{};
    }
    QCoro::Task<FullYearImport> syncFullYear(QString, UntisProgress, SchoolYearConfigSet) override
    {
        // Without a co_return this is an ordinary function, so the error is thrown at the call
        // itself and not when the task is awaited.
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
    QCoro::Task<void> testCredentials(QString, QString, QString, QString) override { co_return; }
};

// The reason of a declined fetch; none for a fetched grid.
std::optional<QString> reasonOf(const UntisTimegridFetch& fetch)
{
    if (const auto* declined = std::get_if<UntisTimegridDeclined>(&fetch)) {
        return declined->reason;
    }
    return std::nullopt;
}

// The outcome is taken by value and so lives in the coroutine frame; the task stays valid after
// the caller's own variable is gone.
QCoro::Task<WriteOutcome<>> given(WriteOutcome<> outcome)
{
    co_return outcome;
}

// A take-over that answers `outcome` and keeps the grids it was handed.
UntisGridTakeOver takingOver(QList<TimegridUnitList>& taken, WriteOutcome<> outcome = WriteOk<>{})
{
    // `taken` is held by reference and has to outlive the returned function, while the outcome is
    // copied. The lambda is not a coroutine itself: it records the grid at once and leaves the
    // waiting to given().
    return [&taken, outcome](TimegridUnitList units) {
        taken.append(units);
        return given(outcome);
    };
}

// One lesson unit from minute 480 to minute 525 of the day, which is 08:00 to 08:45.
const TimegridUnitList kSchoolGrid = makeTimegridUnitList(
    {TimegridUnitEntity{1, ClockTime::fromMinutes(480), ClockTime::fromMinutes(525), Instant::utc(2025, 9, 1)}});

TEST(UntisTimegridFetchTest, EveryResultBecomesItsFetchOrItsReason)
{
    const UntisImportFinding offGrid = UntisOffGridLesson{
        CalendarDay::of(2025, 9, 1), ClockSpan::fromWire(QStringLiteral("07:00-07:40")), std::nullopt};
    struct Case
    {
        const char* name;
        UntisSyncResult result;
        std::optional<QString> reason;
        std::optional<QString> summary;
    };
    // Fresh counts as fetched although it brings no grid, whereas a missing grid is declined.
    // Findings do not prevent a fetch from succeeding; they only fill the summary.
    const Case cases[] = {
        {"session ended", UntisSessionEnded{}, QStringLiteral("Der Abruf ist derzeit nicht möglich."), {}},
        {"failed",
         UntisFailed{std::make_exception_ptr(StateError(QStringLiteral("kaputt")))},
         QStringLiteral("Stundenraster konnte nicht abgerufen werden."),
         {}},
        {"read-only", UntisReadonly{}, QStringLiteral("Im Nur-Lese-Modus wird nichts abgerufen."), {}},
        {"rejected",
         UntisRejected{UntisRejection{UntisRejectionKind::noRight, -8509}},
         QStringLiteral("WebUntis lehnt den Abruf ab – der Zugang darf den Stundenplan nicht abrufen."),
         {}},
        {"not configured", UntisNotConfigured{}, QStringLiteral("WebUntis ist nicht verbunden."), {}},
        {"fresh", UntisFresh{}, std::nullopt, std::nullopt},
        {"no grid", UntisNoTimegrid{}, QStringLiteral("WebUntis lieferte kein Stundenraster."), {}},
        {"fetched without findings", UntisFetched{{}, kSchoolGrid}, std::nullopt, std::nullopt},
        {"fetched with findings", UntisFetched{{offGrid}, kSchoolGrid}, std::nullopt,
         QStringLiteral("1 Eintrag liegt außerhalb deines Stundenrasters (Tageszeile).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto untis = std::make_shared<ScriptedTimegridFetch>();
        const UntisSyncResult result = c.result;
        untis->result = [result] { return result; };
        QList<TimegridUnitList> taken;
        // The fake is passed twice, once as the sync that fetches and once as the queries that
        // read the grid.
        const UntisTimegridFetch fetch = test::waitFor(fetchUntisTimegrid(takingOver(taken), untis, untis));
        // One call makes one fetch, also when the result is a failure or a refusal: nothing is
        // tried again.
        EXPECT_EQ(untis->fetches, 1);
        const auto* fetched = std::get_if<UntisFetched>(&c.result);
        // Only a grid in hand is taken over.
        EXPECT_EQ(taken, fetched != nullptr ? QList<TimegridUnitList>{kSchoolGrid} : QList<TimegridUnitList>{});
        if (c.reason) {
            ASSERT_TRUE(std::holds_alternative<UntisTimegridDeclined>(fetch));
            EXPECT_EQ(std::get<UntisTimegridDeclined>(fetch).reason, *c.reason);
        } else {
            ASSERT_TRUE(std::holds_alternative<UntisTimegridFetched>(fetch));
            // The units handed back are those of getTimegrid, here the empty grid of the fake, and
            // not the kSchoolGrid that was given to the take-over.
            EXPECT_EQ(std::get<UntisTimegridFetched>(fetch).units, untis->units);
            EXPECT_EQ(std::get<UntisTimegridFetched>(fetch).summary, c.summary);
        }
    }
}

TEST(UntisTimegridFetchTest, AFetchedGridThatCannotBeTakenOverIsDeclinedAndAFetchThatThrowsHandsNothingOver)
{
    struct Case
    {
        const char* name;
        WriteOutcome<> outcome;
        QString reason;
    };
    // Busy and failed share one reason, while read-only keeps the text it also has when the fetch
    // itself reports it.
    const Case cases[] = {
        {"busy", WriteBusy{}, QStringLiteral("Das Stundenraster aus WebUntis ließ sich nicht speichern.")},
        {"read-only", WriteReadonly{}, QStringLiteral("Im Nur-Lese-Modus wird nichts abgerufen.")},
        {"failed", WriteFailure{std::make_exception_ptr(StateError("x")), {}},
         QStringLiteral("Das Stundenraster aus WebUntis ließ sich nicht speichern.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto untis = std::make_shared<ScriptedTimegridFetch>();
        untis->result = [] { return UntisSyncResult(UntisFetched{{}, kSchoolGrid}); };
        QList<TimegridUnitList> taken;
        const UntisTimegridFetch fetch = test::waitFor(fetchUntisTimegrid(takingOver(taken, c.outcome), untis, untis));
        // The grid was offered exactly once, so the refusal comes from the take-over and not from
        // the fetch before it.
        EXPECT_EQ(taken.size(), 1);
        EXPECT_EQ(reasonOf(fetch), c.reason);
    }
    auto untis = std::make_shared<ScriptedTimegridFetch>();
    // The return type has to be written out: a lambda that only throws would be deduced as void
    // and would not fit the script. The exception ends up as the same reason as an ended session
    // instead of leaving fetchUntisTimegrid.
    untis->result = []() -> UntisSyncResult { throw StateError(QStringLiteral("kein Start")); };
    QList<TimegridUnitList> taken;
    const UntisTimegridFetch fetch = test::waitFor(fetchUntisTimegrid(takingOver(taken), untis, untis));
    EXPECT_EQ(reasonOf(fetch), QStringLiteral("Der Abruf ist derzeit nicht möglich."));
    EXPECT_TRUE(taken.isEmpty());
}

// The credentials actions over the real service and keychain: the state is derived anew after
// each write that took effect.
class UntisCredentialsStateTest : public test::WebUntisImportTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the overrides below copy its service pointer as it
        // stands at that moment.
        WebUntisImportTest::SetUp();
        lessonsStored = std::make_shared<ScriptedUntisAccess>();
        // Stays true for the whole test, so losing the credentials leads to orphaned and not to
        // none.
        lessonsStored->lessons = true;
        // Queries and commands reach the same service, so what a command writes is what the next
        // derivation reads.
        container = std::make_unique<Container>(std::vector<Override>{
            webUntisSyncQueriesProvider.overrideWithValue(std::shared_ptr<IWebUntisSyncQueries>(service)),
            untisLessonQueriesProvider.overrideWithValue(std::shared_ptr<IUntisLessonQueries>(lessonsStored)),
            webUntisCredentialsCommandsProvider.overrideWithValue(
                std::make_shared<WebUntisCredentialsCommands>(service))});
        follow = container->listen(untisImportOrNoneProvider, {});
        followRejection = container->listen(untisRejectionProvider, {});
    }
    UntisImport settled()
    {
        // An EXPECT, since a function that returns a value cannot use ASSERT. After a timeout the
        // failure is recorded and the state is returned all the same.
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(untisImportProvider).isLoading(); }));
        return container->read(untisImportOrNoneProvider);
    }

    std::shared_ptr<ScriptedUntisAccess> lessonsStored;
    std::unique_ptr<Container> container;
    // The subscriptions are declared after the container and are therefore destroyed before it.
    Subscription follow;
    Subscription followRejection;
};

TEST_F(UntisCredentialsStateTest, ARefusalDisruptsAndClearingTheCredentialsLeavesTheLessonsOrphaned)
{
    EXPECT_EQ(settled(), UntisImport::orphaned);
    // Saving succeeds with a wrong password too, and the state becomes live: it turns to disrupted
    // only once a sync has been refused.
    const WriteOutcome<> saved =
        test::waitFor(saveUntisCredentials(*container, WebUntisClientTest::kServer, WebUntisClientTest::kSchool,
                                           WebUntisClientTest::kUser, QStringLiteral("falsch")));
    ASSERT_TRUE(isWriteOk(saved));
    EXPECT_EQ(settled(), UntisImport::live);

    // A wrong password is refused and remembered.
    test::waitFor(service->syncTeacherTimetable(true));
    // The sync was called on the service directly and not through one of the actions, so the state
    // has to be invalidated by hand. After saving and clearing the test does not need to do this.
    container->invalidate(untisImportProvider);
    EXPECT_EQ(settled(), UntisImport::disrupted);
    // Waits for the refusal itself, not just for the end of loading, because the provider may
    // first settle on an empty value.
    ASSERT_TRUE(test::waitUntil([&] {
        const AsyncValue<std::optional<UntisRejection>> rejection = container->read(untisRejectionProvider);
        return !rejection.isLoading() && rejection.valueOrNull() != nullptr && rejection.valueOrNull()->has_value();
    }));
    EXPECT_EQ((*container->read(untisRejectionProvider).valueOrNull())->kind, UntisRejectionKind::credentials);

    ASSERT_TRUE(isWriteOk(test::waitFor(clearUntisCredentials(*container))));
    EXPECT_EQ(settled(), UntisImport::orphaned);
}

}  // namespace
}  // namespace sorvantik
