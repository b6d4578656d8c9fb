#include "app/core/webuntis/tests/web_untis_import_fixture.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/webuntis/untis_gateway_exception.h"
#include "packages/webuntis/web_untis_sync_exception.h"

// The full-year import in 28-day chunks with its progress, and the class analysis after it, against
// the stand-in's demo school and a real database.
namespace sorvantik {
namespace {

using test::WebUntisClientTest;
using Json = nlohmann::ordered_json;

CalendarDay day(int y, int m, int d)
{
    return CalendarDay::of(y, m, d);
}

struct Step
{
    double fraction;
    QString text;
};

class WebUntisFullYearTest : public test::WebUntisImportTest
{
protected:
    ImportAnalysis analyze(const QString& label)
    {
        // The steps belong to the latest analysis only. The callback may write to the member
        // because this method waits until the task has ended.
        steps.clear();
        return test::waitFor(service->analyzeMissingClassesForYear(label, [this](double fraction, const QString& text) {
            steps.append(Step{fraction, text});
        }));
    }

    // The ranges asked for, as "first–last".
    static QStringList timetableRanges()
    {
        // Contains each request as sent, so a chunk that was refused and asked again appears
        // twice.
        QStringList ranges;
        for (const Json& call : WebUntisClientTest::calls()) {
            if (call["method"] == "getTimetable") {
                const Json& options = call["params"]["options"];
                ranges.append(QString::number(options["startDate"].get<qint64>()) + u'-'
                              + QString::number(options["endDate"].get<qint64>()));
            }
        }
        return ranges;
    }

    // Any result other than candidates gives an empty list; a test that cares which ending it was
    // has to look at the variant itself.
    static QList<QPair<qint64, qint64>> pairsOf(const ImportAnalysis& analysis)
    {
        QList<QPair<qint64, qint64>> pairs;
        if (const auto* candidates = std::get_if<ImportCandidates>(&analysis)) {
            for (const ImportableClass& importable : candidates->classes) {
                pairs.append({importable.untisClassId, importable.untisSubjectId});
            }
        }
        return pairs;
    }

    QList<Step> steps;
};

TEST_F(WebUntisFullYearTest, AYearIsWalkedInChunksOf28DaysWithProgressAndEachWeekMarkedOnce)
{
    struct Case
    {
        QString label;
        int chunks;
        QString lastRange;
    };
    storeCredentials();
    // The first year has 365 days, 13 * 28 + 1. Its thirteenth chunk starts 12 * 28 = 336 days
    // after 1 August, on 3 July, and takes the one day left over, so no further chunk follows. The
    // second year has a leap day, 366 = 13 * 28 + 2, and its last two days need a fourteenth
    // chunk.
    for (const Case& c : {Case{"25/26", 13, "20260703-20260731"}, Case{"27/28", 14, "20280730-20280731"}}) {
        SCOPED_TRACE(c.label.toStdString());
        standIn().reset();
        // Marks of the first year would otherwise be counted along with those of the second.
        test::waitFor(state->clearAll());
        const ImportAnalysis analysis = analyze(c.label);
        ASSERT_TRUE(std::holds_alternative<ImportCandidates>(analysis)) << analysis.index();

        // One step for the preparation at 0.0 and one for each chunk. With 13 chunks the first
        // reports 1/13 and the last 13/13, which is exactly 1.0.
        ASSERT_EQ(steps.size(), c.chunks + 1);
        EXPECT_EQ(steps.first().fraction, 0.0);
        EXPECT_EQ(steps.first().text, QStringLiteral("Bereite WebUntis Synchronisation vor…"));
        EXPECT_EQ(steps[1].fraction, 1.0 / c.chunks);
        EXPECT_EQ(steps[1].text, QStringLiteral("Lade Stundenplan für August…"));
        EXPECT_EQ(steps.last().fraction, 1.0);
        EXPECT_EQ(steps.last().text, QStringLiteral("Lade Stundenplan für Juli…"));

        const QStringList ranges = timetableRanges();
        EXPECT_EQ(ranges.size(), c.chunks);
        EXPECT_EQ(ranges.last(), c.lastRange);
        // Every week inside the year is marked, and with one instant.
        const SchoolYear year = SchoolYearConfigSet::forCountry("DE").of(c.label);
        const QStringList marked = markedWeeks();
        // Weeks that reach beyond the year are not expected to be marked, since only a part of
        // their days was asked for.
        EXPECT_EQ(marked.size(), UntisSyncPolicy::weeksFullyCovered(year.config.span).size());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT synced_at) FROM untis_sync_markers")), 1);
        // The metadata asked for the classes of that year.
        for (const Json& call : WebUntisClientTest::calls()) {
            if (call["method"] == "getKlassen") {
                EXPECT_TRUE(call["params"]["schoolyearId"].is_number_integer());
            }
        }
    }
    // Two analyses, two counts: once for an import, not for each chunk. A depth of 0 shows that
    // every pause was ended again.
    EXPECT_EQ(pause->syncs, 2);
    EXPECT_EQ(pause->depth, 0);
    // The full-year import neither stores nor clears a refusal.
    EXPECT_FALSE(test::waitFor(service->lastRejection()));
}

TEST_F(WebUntisFullYearTest, LinkedPairsOfTheYearAreLeftOutPairsOfAnotherYearStay)
{
    storeCredentials();
    const ImportAnalysis all = analyze("25/26");
    const QList<QPair<qint64, qint64>> pairs = pairsOf(all);
    // Two pairs are needed: one is linked in the analysed year, the other only in the year before.
    ASSERT_GE(pairs.size(), 2);
    // Unique pairs, each with its names.
    EXPECT_EQ((QSet<QPair<qint64, qint64>>(pairs.cbegin(), pairs.cend()).size()), pairs.size());
    for (const ImportableClass& importable : std::get<ImportCandidates>(all).classes) {
        EXPECT_FALSE(importable.className.isEmpty());
        EXPECT_FALSE(importable.subjectName.isEmpty());
    }

    links->links.insert("25/26", {ClassLink{static_cast<int>(pairs[0].first), static_cast<int>(pairs[0].second)}});
    links->links.insert("24/25", {ClassLink{static_cast<int>(pairs[1].first), static_cast<int>(pairs[1].second)}});
    const QList<QPair<qint64, qint64>> left = pairsOf(analyze("25/26"));
    EXPECT_FALSE(left.contains(pairs[0]));
    EXPECT_TRUE(left.contains(pairs[1]));

    QList<ClassLink> everything;
    for (const auto& pair : pairs) {
        everything.append(ClassLink{static_cast<int>(pair.first), static_cast<int>(pair.second)});
    }
    // Replaces the single link entered for this label above.
    links->links.insert("25/26", everything);
    // With nothing left to offer the result is an alternative of its own, not an empty list of
    // candidates; pairsOf() could not tell the two apart.
    EXPECT_TRUE(std::holds_alternative<ImportAllLinked>(analyze("25/26")));
}

TEST_F(WebUntisFullYearTest, AYearUnknownAtWebUntisCostsOneRefusedRequestAndAnalysesWhatIsStored)
{
    storeCredentials();
    const ImportAnalysis unknown = analyze("28/29");
    ASSERT_TRUE(std::holds_alternative<ImportYearUnknown>(unknown)) << unknown.index();
    EXPECT_EQ(std::get<ImportYearUnknown>(unknown).label, QStringLiteral("28/29"));
    // The refusal of the first chunk ends the walk; the remaining chunks of the year are not
    // tried.
    EXPECT_EQ(requestsOf("getTimetable"), 1);
    EXPECT_FALSE(test::waitFor(service->lastRejection()));

    // A lesson stored earlier for that year is analysed over the local bounds.
    UntisLessonEntity lesson;
    lesson.id = QStringLiteral("stored");
    lesson.date = day(2028, 9, 4);
    lesson.role = LessonRole::activeTeacher;
    lesson.untisClassId = 12;
    lesson.untisSubjectId = 5;
    lesson.className = QStringLiteral("5a");
    lesson.subjectName = QStringLiteral("M");
    test::waitFor(lessons->syncLessonsTransact({lesson}, {}));
    // Clears the request log, so that the count below belongs to the second analysis alone.
    standIn().reset();
    const ImportAnalysis stored = analyze("28/29");
    // The year is still refused, but a stored lesson now turns the result into candidates.
    EXPECT_EQ(pairsOf(stored), (QList<QPair<qint64, qint64>>{{12, 5}}));
    EXPECT_EQ(requestsOf("getTimetable"), 1);
    // The refused fetch has not removed the stored lesson.
    EXPECT_EQ(lessonRows(), 1);
}

TEST_F(WebUntisFullYearTest, FailuresDuringTheImportEndAsTheirAnalysisAndAnExpiredSessionLogsInAgain)
{
    storeCredentials();
    test::LogCapture capture;
    // A refusal with nothing stored fails the analysis with the gateway's error.
    standIn().fault(
        QStringLiteral("getTimetable"),
        {{"respond",
          {{"status", 200},
           {"body", {{"jsonrpc", "2.0"}, {"id", "1"}, {"error", {{"code", -8509}, {"message", "no right"}}}}}}}});
    const ImportAnalysis refused = analyze("25/26");
    ASSERT_TRUE(std::holds_alternative<ImportFailure>(refused)) << refused.index();
    // The failure carries the original exception, which has to be thrown again to check its type.
    EXPECT_THROW(std::rethrow_exception(std::get<ImportFailure>(refused).error), UntisGatewayException);
    EXPECT_FALSE(test::waitFor(service->lastRejection()));
    // The pause must end on the failing path too, or its depth would stay above 0 for later
    // imports.
    EXPECT_EQ(pause->depth, 0);

    // WebUntis ends the session in the middle: one silent login more, the import completes.
    standIn().reset();
    standIn().fault(
        QStringLiteral("getTimetable"),
        {{"respond",
          {{"status", 200},
           {"body",
            {{"jsonrpc", "2.0"}, {"id", "1"}, {"error", {{"code", -8520}, {"message", "not authenticated"}}}}}}}},
        5);
    // Drops what the refusal above may have reported, so that the check below sees only the
    // renewed login.
    capture.reporter->reports.clear();
    EXPECT_TRUE(std::holds_alternative<ImportCandidates>(analyze("25/26")));
    // 13 chunks and one repetition: the import goes on at the refused chunk and does not start
    // over.
    EXPECT_EQ(timetableRanges().size(), 14);  // the refused chunk asked again
    EXPECT_GE(requestsOf("authenticate"), 1);
    EXPECT_TRUE(capture.reporter->reports.empty());

    // Without credentials the caller learns it; after the session only that it ended.
    test::waitFor(storage->deleteWebUntisData());
    EXPECT_THROW(analyze("25/26"), WebUntisSyncException);
    // Stored again first, so that the next result comes from the ended session and not from the
    // missing credentials.
    storeCredentials();
    life->end();
    EXPECT_TRUE(std::holds_alternative<ImportSessionEnded>(analyze("25/26")));
}

}  // namespace
}  // namespace sorvantik
