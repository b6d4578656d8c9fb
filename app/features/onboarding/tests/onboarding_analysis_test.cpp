/*
 * Checks what the onboarding wizard does with the result of an import analysis. The first test
 * calls analysisStepOutcome directly with a table of analyses and compares the hint, error or
 * mapping it returns. The other tests run the wizard: connect() fills in the steps that lead to
 * the analysis, the function in untis->analysis answers for each year label, and the tests click
 * what is then shown. untis->analysed and holidays->synced record year labels, which shows the
 * years the wizard went through. A test that scripts its own analysis sets it before connect(),
 * because connecting already starts the first one.
 */
#include "app/core/school_year/providers.h"
#include "app/features/onboarding/analysis_hint.h"
#include "app/features/onboarding/tests/onboarding_wizard_fixture.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::OnboardingWizardTest;

// The scripted analyses return these courses to open the mapping dialog, and the table test
// expects them back unchanged in AnalysisOpensMapping.
const QList<ImportableClass> kTwoCourses = {
    ImportableClass{11, 21, QStringLiteral("4A"), QStringLiteral("Mathematik")},
    ImportableClass{12, 22, QStringLiteral("4B"), QStringLiteral("Deutsch")},
};

TEST(OnboardingAnalysisOutcomeTest, EveryAnalysisLeadsToItsHintErrorOrMapping)
{
    // The hint text is built from this span, with days and months without leading zeros: "1.8.2025
    // – 31.7.2026".
    const DaySpan year(CalendarDay::of(2025, 8, 1), CalendarDay::of(2026, 7, 31));
    struct Case
    {
        const char* name;
        ImportAnalysis analysis;
        // The suggested year comes from this label and not from the analysis: "25/26" gives
        // "24/25", while "Schuljahr" and "?" cannot be read as a year and give no suggestion.
        const char* label;
        AnalysisStepOutcome expected;
    };
    const Case cases[] = {
        {"year unknown", ImportYearUnknown{QStringLiteral("25/26")}, "25/26",
         AnalysisShowsHint{{QStringLiteral("WebUntis kennt das Schuljahr 25/26 noch nicht."),
                            QStringLiteral("Das ist normal, solange das kommende Jahr dort nicht angelegt ist."),
                            QStringLiteral("24/25")}}},
        {"no lessons", ImportNoLessons{year}, "25/26",
         AnalysisShowsHint{{QStringLiteral("Im Zeitraum 1.8.2025 – 31.7.2026 liegen keine Stunden."),
                            QStringLiteral("Möglich, wenn das Schuljahr noch nicht geplant ist oder dir dort noch "
                                           "keine Klassen zugeteilt sind."),
                            QStringLiteral("24/25")}}},
        {"unparsable label", ImportNoLessons{year}, "Schuljahr",
         AnalysisShowsHint{{QStringLiteral("Im Zeitraum 1.8.2025 – 31.7.2026 liegen keine Stunden."),
                            QStringLiteral("Möglich, wenn das Schuljahr noch nicht geplant ist oder dir dort noch "
                                           "keine Klassen zugeteilt sind."),
                            std::nullopt}}},
        {"unknown unparsable", ImportYearUnknown{QStringLiteral("?")}, "?",
         AnalysisShowsHint{{QStringLiteral("WebUntis kennt das Schuljahr ? noch nicht."),
                            QStringLiteral("Das ist normal, solange das kommende Jahr dort nicht angelegt ist."),
                            std::nullopt}}},
        {"all linked", ImportAllLinked{}, "25/26",
         AnalysisShowsHint{{QStringLiteral("Alle Kurse sind bereits mit Klassen verknüpft."),
                            QStringLiteral("Es gibt nichts zu importieren."), std::nullopt}}},
        {"failure", ImportFailure{std::make_exception_ptr(StateError(QStringLiteral("WebUntis antwortet nicht")))},
         "25/26", AnalysisShowsError{QStringLiteral("Ein Fehler ist aufgetreten:\nWebUntis antwortet nicht")}},
        {"session ended", ImportSessionEnded{}, "25/26", AnalysisChangesNothing{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnalysisStepOutcome outcome = analysisStepOutcome(c.analysis, QString::fromUtf8(c.label));
        // The kinds must match before the contents are compared, since std::get on another
        // alternative would throw. A mismatch ends the whole test, so later cases do not run.
        ASSERT_EQ(outcome.index(), c.expected.index());
        // Only hints and errors have contents to compare; for AnalysisChangesNothing the equal
        // index is the whole check.
        if (const auto* hint = std::get_if<AnalysisShowsHint>(&outcome)) {
            EXPECT_EQ(hint->hint, std::get<AnalysisShowsHint>(c.expected).hint);
        }
        if (const auto* error = std::get_if<AnalysisShowsError>(&outcome)) {
            EXPECT_EQ(error->text, std::get<AnalysisShowsError>(c.expected).text);
        }
    }
    // Candidates are checked apart from the table. std::get throws, and so fails the test, if the
    // outcome is anything but a mapping.
    const auto mapping = analysisStepOutcome(ImportCandidates{kTwoCourses}, QStringLiteral("25/26"));
    EXPECT_EQ(std::get<AnalysisOpensMapping>(mapping).candidates, kTwoCourses);
}

class OnboardingAnalysisTest : public OnboardingWizardTest
{
protected:
    // Austria, then WebUntis connected: the analysis of the current year (25/26) begins.
    void connect()
    {
        chooseRegion(1, 8);
        saveGrading();
        wizard->setServer(QStringLiteral("nessa"));
        wizard->setSchool(QStringLiteral("Demo Schule"));
        wizard->setUsername(QStringLiteral("mueller"));
        wizard->setPassword(QStringLiteral("kreide"));
        // ASSERT needs a function returning void, and a failure here leaves only connect(): the
        // calling test goes on to its own next step.
        ASSERT_TRUE(shows("onboardingConnect"));
        test::click(item("onboardingConnect"));
        // The step changes some time after the click, so it is waited for; the toast text in the
        // failure message tells why the connection did not succeed.
        ASSERT_TRUE(test::waitUntil([&] { return wizard->step() == 3; })) << toastText().toStdString();
    }
    // Returns false when the hint does not appear in time, so callers wrap it in an ASSERT.
    bool hinted()
    {
        return test::waitUntil([&] { return wizard->analysisLook() == OnboardingScreenModel::AnalysisLook::Hint; });
    }
};

TEST_F(OnboardingAnalysisTest, TheSuggestedYearIsAnalysedMappedAndViewedWithTheHolidaysOfBothYears)
{
    // Only 25/26 is unknown and every other label yields courses, so the mapping dialog can open
    // only after the suggested year was analysed.
    untis->analysis = [](const QString& label) {
        if (label == QStringLiteral("25/26")) {
            return ImportAnalysis(ImportYearUnknown{label});
        }
        return ImportAnalysis(ImportCandidates{kTwoCourses});
    };
    // The span from 2 September 2024 to 27 June 2025 lies in 24/25, the year imported here.
    untis->dates = UntisSchoolYearDates{DaySpan(CalendarDay::of(2024, 9, 2), CalendarDay::of(2025, 6, 27)), 7};
    connect();
    ASSERT_TRUE(hinted());
    EXPECT_EQ(wizard->analysisHeading(), QStringLiteral("Nichts zu importieren"));
    ASSERT_TRUE(shows("onboardingAnalysisSuggested"));
    EXPECT_EQ(wizard->suggestedYearLabel(), QStringLiteral("24/25 verwenden"));
    test::click(item("onboardingAnalysisSuggested"));
    ASSERT_TRUE(shows("classImportSave")) << "the mapping dialog";
    test::click(item("classImportSave"));
    ASSERT_TRUE(navigatedTo(QStringLiteral("/dashboard"))) << toastText().toStdString();
    // The first label comes from connecting, the second from the click on the suggestion.
    // Comparing the whole list also rules out a repeated analysis.
    EXPECT_EQ(untis->analysed, (QStringList{QStringLiteral("25/26"), QStringLiteral("24/25")}));
    // The viewed year is the imported one; the current year's holidays and then the imported one's.
    const std::optional<ActiveYearState> viewed =
        test::waitFor(session->read(schoolYearViewQueriesProvider)->readActiveYear());
    ASSERT_TRUE(viewed.has_value());
    EXPECT_EQ(viewed->label, QStringLiteral("24/25"));
    // The imported year's holidays may arrive after the navigation, so they are waited for; the
    // current year's come first and need no wait of their own.
    ASSERT_TRUE(test::waitUntil([&] { return holidays->synced.contains(QStringLiteral("24/25")); }));
    EXPECT_TRUE(holidays->synced.contains(QStringLiteral("25/26")));
    EXPECT_TRUE(qml->takeWarnings().isEmpty());
}

TEST_F(OnboardingAnalysisTest, RetryingAfterASuggestedYearAnalysesTheCurrentYearAgain)
{
    // The two years answer differently, so the look tells which one was analysed: a hint means
    // 25/26, an error means 24/25.
    untis->analysis = [](const QString& label) {
        if (label == QStringLiteral("25/26")) {
            return ImportAnalysis(ImportYearUnknown{label});
        }
        return ImportAnalysis(ImportFailure{std::make_exception_ptr(StateError(QStringLiteral("Zeitüberschreitung")))});
    };
    connect();
    ASSERT_TRUE(hinted());
    test::click(item("onboardingAnalysisSuggested"));
    ASSERT_TRUE(test::waitUntil([&] { return wizard->analysisLook() == OnboardingScreenModel::AnalysisLook::Error; }));
    EXPECT_EQ(wizard->analysisMessage(), QStringLiteral("Ein Fehler ist aufgetreten:\nZeitüberschreitung"));
    ASSERT_TRUE(shows("onboardingAnalysisRetry"));
    test::click(item("onboardingAnalysisRetry"));
    // The look was Error just before, so this cannot be satisfied by the first hint; it needs a
    // new analysis of 25/26.
    ASSERT_TRUE(hinted());
    EXPECT_EQ(untis->analysed,
              (QStringList{QStringLiteral("25/26"), QStringLiteral("24/25"), QStringLiteral("25/26")}));
}

TEST_F(OnboardingAnalysisTest, ACancelledMappingStillFinishesWithoutAYear)
{
    // Each label yields courses, so the mapping dialog opens straight after connecting, without a
    // suggested year.
    untis->analysis = [](const QString&) { return ImportAnalysis(ImportCandidates{kTwoCourses}); };
    connect();
    ASSERT_TRUE(shows("classImportCancel"));
    test::click(item("classImportCancel"));
    ASSERT_TRUE(navigatedTo(QStringLiteral("/dashboard"))) << toastText().toStdString();
    // Finishing still loads the current year's holidays, and nothing else because no year was
    // imported.
    EXPECT_EQ(holidays->synced, QStringList{QStringLiteral("25/26")});
    const std::optional<ActiveYearState> viewed =
        test::waitFor(session->read(schoolYearViewQueriesProvider)->readActiveYear());
    // Having no viewed year at all is as acceptable as having another one; only a switch to 24/25
    // would be wrong.
    EXPECT_TRUE(!viewed || viewed->label != QStringLiteral("24/25"));
}

TEST_F(OnboardingAnalysisTest, AllLinkedOffersOnlyWeiter)
{
    // No analysis is scripted here: the message checked below comes from the fixture's default
    // result.
    connect();
    ASSERT_TRUE(hinted());
    EXPECT_EQ(wizard->analysisMessage(), QStringLiteral("Alle Kurse sind bereits mit Klassen verknüpft."));
    ASSERT_TRUE(shows("onboardingAnalysisContinue"));
    // The button is hidden but must still exist in the item tree, because the result of item() is
    // dereferenced directly.
    EXPECT_FALSE(item("onboardingAnalysisSuggested")->isVisible());
    test::click(item("onboardingAnalysisContinue"));
    ASSERT_TRUE(navigatedTo(QStringLiteral("/dashboard")));
}

}  // namespace
}  // namespace sorvantik
