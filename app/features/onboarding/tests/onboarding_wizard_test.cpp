/*
 * Walks the onboarding wizard from the choice of region (step 0) over the grading settings (1) and
 * the WebUntis login (2) to the analysis (3) or straight to the dashboard. Each test checks what
 * the wizard shows, what it stored and what it asked of the scripted services. The work behind a
 * click may be asynchronous, so the tests wait for a step, an armed timer or the end of `busy`
 * before they compare. Limits are fired by hand, so no test sits through one.
 */
#include "app/core/providers/repository_providers.h"
#include "app/features/onboarding/tests/onboarding_wizard_fixture.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::OnboardingWizardTest;

// The stored value of a synchronised setting, empty when there is none.
QString settingOf(Container& session, const char* key)
{
    // Reads all rows and takes the first with that key. A row stored with an empty value looks the
    // same as a missing one.
    for (const AppSettingEntity& row : test::waitFor(session.read(settingsRepositoryProvider)->getSettings())) {
        if (row.key == QString::fromLatin1(key)) {
            return row.value;
        }
    }
    return {};
}

// Runs through the countries on step 0 without leaving it. The first lines pin the state before
// any choice: no region names and a disabled button.
TEST_F(OnboardingWizardTest, TheCountryChoosesItsDefaultRegionAndExamSystemAndWeiterWaitsForIt)
{
    EXPECT_EQ(wizard->step(), 0);
    ASSERT_TRUE(shows("onboardingStateNext"));
    EXPECT_FALSE(item("onboardingStateNext")->isEnabled());
    EXPECT_TRUE(wizard->regionNames().isEmpty());
    struct Case
    {
        int country;
        const char* region;
        const char* regionName;
        const char* exam;
        const char* examLabel;
    };
    // Countries are given by their place in the list. The order 1, 0, 2 makes every round a real
    // change, and the defaults must follow each time, for example from "noten_at_1_5" to
    // "noten_1_6".
    const Case cases[] = {
        {1, "1", "Burgenland", "noten_at_1_5", "Standard-System für Schularbeiten"},
        {0, "NI", "Niedersachsen", "noten_1_6", "Standard-System für Klausuren"},
        {2, "AG", "Aargau", "noten_ch_1_6", "Standard-System für Prüfungen"},
    };
    // Set before the loop, so that every change of country has a chosen value it could wrongly
    // replace.
    wizard->setParticipationSystem(QStringLiteral("drei_stufen"));
    for (const Case& c : cases) {
        wizard->chooseCountry(c.country);
        EXPECT_EQ(wizard->region(), QString::fromUtf8(c.region));
        // Checks that the index points at the same region as the key, since the two are read from
        // the model separately.
        EXPECT_EQ(wizard->regionNames().at(wizard->regionIndex()), QString::fromUtf8(c.regionName));
        EXPECT_EQ(wizard->examSystem(), QString::fromUtf8(c.exam));
        EXPECT_EQ(wizard->examLabel(), QString::fromUtf8(c.examLabel));
        // The participation system stays as chosen.
        EXPECT_EQ(wizard->participationSystem(), QStringLiteral("drei_stufen"));
    }
    qml->render();
    EXPECT_TRUE(item("onboardingStateNext")->isEnabled());
}

// Goes through the first two steps with the controls themselves and then reads the settings back
// from the session database, so that page, model and storage are covered together.
TEST_F(OnboardingWizardTest, TheChosenSettingsAreStoredByKeysAndClicksAndTheNextStepAsksForWebUntis)
{
    ASSERT_TRUE(shows("onboardingCountry"));
    // The country drop-down by keys: open (the list marks its first entry while none is chosen),
    // down to Österreich, take it.
    item("onboardingCountry")->forceActiveFocus();
    test::key(qml->view(), Qt::Key_Space);
    test::key(qml->view(), Qt::Key_Down);
    test::key(qml->view(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return wizard->country() == QStringLiteral("AT"); }));
    // The place counts from 0 and is not the stored key: place 8 of the Austrian list is stored as
    // "9", as the check below reads back.
    wizard->chooseRegion(8);
    test::click(item("onboardingStateNext"));
    ASSERT_TRUE(test::waitUntil([&] { return wizard->step() == 1; }));
    saveGrading();
    ASSERT_TRUE(shows("onboardingConnect"));
    EXPECT_TRUE(wizard->regionConfirmed());
    EXPECT_EQ(settingOf(*session, "country"), QStringLiteral("AT"));
    EXPECT_EQ(settingOf(*session, "region"), QStringLiteral("9"));
    EXPECT_EQ(settingOf(*session, "default_exam_system"), QStringLiteral("noten_at_1_5"));
    // Nobody chose a participation system in this test, so this is the wizard's own default being
    // stored.
    EXPECT_EQ(settingOf(*session, "default_participation_system"), QStringLiteral("fuenf_stufen"));
    // Any QML warning collected on the way, such as a broken binding, fails the test.
    EXPECT_TRUE(qml->takeWarnings().isEmpty());
}

// The region check comes before the writes. Declining it must leave the database without the
// region and also without the exam system that belongs to the same step.
TEST_F(OnboardingWizardTest, ADeclinedCountryConfirmationStaysOnTheSettingsStepAndStoresNothing)
{
    // Has to be set before the click on the grading step, which is when the wizard asks for the
    // impact.
    region->impact = BoundaryShift{true};
    chooseRegion(1, 0);
    test::click(item("onboardingGradingNext"));
    ASSERT_TRUE(shows("dialogCancel")) << "the country confirmation";
    test::click(item("dialogCancel"));
    // The answer to the dialog is handled asynchronously; the values below are final only once the
    // wizard is idle.
    ASSERT_TRUE(test::waitUntil([&] { return !wizard->busy(); }));
    EXPECT_EQ(wizard->step(), 1);
    EXPECT_FALSE(wizard->regionConfirmed());
    EXPECT_TRUE(settingOf(*session, "country").isEmpty());
    EXPECT_TRUE(settingOf(*session, "default_exam_system").isEmpty());
}

// Takes one wizard through three time-outs in a row and recovers after the first two, so it also
// shows that a limit leaves the wizard usable.
TEST_F(OnboardingWizardTest, EveryLimitEndsInItsText)
{
    // The region check over 12 s.
    region->hangs = true;
    chooseRegion(0, 0);
    test::click(item("onboardingGradingNext"));
    // Firing reaches only waits that are already armed. Without waiting for the timer first, the
    // fire could come too early, do nothing and leave the wizard busy.
    ASSERT_TRUE(test::waitUntil([&] { return timers.waiting(onboarding_limit::write); }));
    timers.fire(onboarding_limit::write);
    ASSERT_TRUE(test::waitUntil([&] { return !wizard->busy(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Speichern dauert ungewöhnlich lange – bitte erneut versuchen."));
    EXPECT_EQ(wizard->step(), 1);
    // The flag is cleared so that the next check answers at once; the release lets the first
    // check, still suspended in the fake, run to its end.
    region->hangs = false;
    region->gate->release();
    saveGrading();

    // The WebUntis login over 30 s: the time-out's text; the fields keep their values.
    untis->loginHangs = true;
    wizard->setServer(QStringLiteral("nessa"));
    wizard->setSchool(QStringLiteral("Demo Schule"));
    wizard->setUsername(QStringLiteral("mueller"));
    wizard->setPassword(QStringLiteral("kreide"));
    test::click(item("onboardingConnect"));
    ASSERT_TRUE(test::waitUntil([&] { return timers.waiting(onboarding_limit::untis); }));
    EXPECT_EQ(wizard->connectLabel(), QStringLiteral("Prüfe…"));
    timers.fire(onboarding_limit::untis);
    ASSERT_TRUE(test::waitUntil([&] { return !wizard->busy(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Keine Verbindung – deine Daten auf diesem Gerät bleiben erhalten."));
    EXPECT_EQ(wizard->step(), 2);
    // The fields are not typed again below, so the second login depends on them having survived
    // the time-out.
    EXPECT_EQ(wizard->server(), QStringLiteral("nessa"));
    untis->loginHangs = false;
    untis->gate->release();

    // The analysis over 90 s.
    untis->gate = std::make_shared<test::HeldWait>();
    untis->analysisHangs = true;
    // The login now passes, which leads on to step 3, where the analysis is held.
    test::click(item("onboardingConnect"));
    ASSERT_TRUE(test::waitUntil([&] { return wizard->step() == 3; })) << toastText().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return timers.waiting(onboarding_limit::analysis); }));
    ASSERT_TRUE(shows("onboardingProgress"));
    // The fake reported 0.5 and this message before it began to wait, so the bar is determinate
    // while the analysis hangs.
    EXPECT_FALSE(wizard->progressIndeterminate());
    EXPECT_EQ(wizard->analysisMessage(), QStringLiteral("Woche 20 von 40"));
    timers.fire(onboarding_limit::analysis);
    ASSERT_TRUE(test::waitUntil([&] { return wizard->analysisLook() == OnboardingScreenModel::AnalysisLook::Error; }));
    EXPECT_EQ(wizard->analysisHeading(), QStringLiteral("Verbindung fehlgeschlagen"));
    EXPECT_EQ(wizard->analysisMessage(), QStringLiteral("Ein Fehler ist aufgetreten:\nDie Analyse dauerte zu lange."));
    ASSERT_TRUE(shows("onboardingAnalysisRetry"));
    EXPECT_TRUE(item("onboardingAnalysisSkip")->isVisible());
    // Lets the suspended analysis finish before the fixture is taken down.
    untis->gate->release();
    EXPECT_TRUE(qml->takeWarnings().isEmpty());
}

// Server, school and user lose their outer blanks and count as missing when nothing is left. The
// password keeps its blanks, so three blanks are a password and only an empty one is missing.
TEST_F(OnboardingWizardTest, TheFieldsAreTrimmedButThePasswordIsUsedAsTyped)
{
    chooseRegion(0, 0);
    saveGrading();
    struct Case
    {
        const char* server;
        const char* school;
        const char* user;
        const char* password;
        const char* login;  // empty: the fill-in text and no login
    };
    const Case cases[] = {
        {" nessa ", " Demo Schule ", " mueller ", " pw ", "nessa|Demo Schule|mueller| pw "},
        {"nessa", "Demo Schule", "mueller", "   ", "nessa|Demo Schule|mueller|   "},
        {"   ", "Demo Schule", "mueller", "pw", ""},
        {"nessa", "Demo Schule", "mueller", "", ""},
        {"nessa", "", "mueller", "pw", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        // Recorded logins and the toast are cleared each round, so a result from the previous case
        // cannot satisfy the checks of this one.
        untis->logins.clear();
        ToastController::instance().dismiss();
        wizard->setServer(QString::fromUtf8(c.server));
        wizard->setSchool(QString::fromUtf8(c.school));
        wizard->setUsername(QString::fromUtf8(c.user));
        wizard->setPassword(QString::fromUtf8(c.password));
        // Only the typed values go through: the login is made to fail after it was recorded.
        untis->loginHangs = true;
        test::click(item("onboardingConnect"));
        // The refusal is checked without waiting, because the wizard has to answer missing fields
        // within the click and must not become busy.
        if (QString::fromUtf8(c.login).isEmpty()) {
            EXPECT_EQ(toastText(), QStringLiteral("Bitte fülle alle Felder aus oder überspringe diesen Schritt."));
            EXPECT_TRUE(untis->logins.isEmpty());
            EXPECT_FALSE(wizard->busy());
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] { return timers.waiting(onboarding_limit::untis); }));
        // Comparing the whole list also shows that one click made exactly one login.
        EXPECT_EQ(untis->logins, QStringList{QString::fromUtf8(c.login)});
        // Ending the login by its limit keeps the wizard on step 2, where the next case starts.
        timers.fire(onboarding_limit::untis);
        ASSERT_TRUE(test::waitUntil([&] { return !wizard->busy(); }));
    }
    // Released only after the last case. The gate stays open once released, so an earlier release
    // would let the next login through and move the wizard on.
    untis->gate->release();
}

// Skipping must do all the closing work: tell the account server, mark onboarding as completed,
// load the holidays and synchronise once.
TEST_F(OnboardingWizardTest, SkippingWebUntisCompletesOnboardingAndOpensTheDashboard)
{
    chooseRegion(1, 8);
    saveGrading();
    ASSERT_TRUE(shows("onboardingSkip"));
    test::click(item("onboardingSkip"));
    ASSERT_TRUE(navigatedTo(QStringLiteral("/dashboard"))) << toastText().toStdString();
    EXPECT_TRUE(transport->paths.contains(QStringLiteral("/auth/complete-onboarding")));
    EXPECT_TRUE(root().read(onboardingStoreProvider)->isCompleted());
    // The whole list is compared: one download, for the school year that contains 10 October 2025.
    EXPECT_EQ(holidays->synced, QStringList{QStringLiteral("25/26")});
    EXPECT_EQ(orchestrator->syncs, 1);
    EXPECT_EQ(toastText(), QStringLiteral("Ferien für 25/26 geladen."));
}

TEST_F(OnboardingWizardTest, AFailingFinishStaysWithItsTextAndASecondFinishGoesThrough)
{
    chooseRegion(0, 0);
    saveGrading();
    // Changed only now, after the earlier steps; the transport uses the status it finds when the
    // request is sent.
    transport->status = 503;
    test::click(item("onboardingSkip"));
    ASSERT_TRUE(test::waitUntil([&] { return !wizard->busy(); }));
    EXPECT_EQ(toastText(),
              QStringLiteral("Abschluss fehlgeschlagen – bitte Internetverbindung prüfen und erneut versuchen."));
    EXPECT_EQ(wizard->analysisError(), toastText());
    // A failed request must not leave the local mark behind, or the device would count as
    // onboarded although the finish failed.
    EXPECT_FALSE(root().read(onboardingStoreProvider)->isCompleted());
    EXPECT_TRUE(navigator->locations.isEmpty() || !navigator->locations.contains(QStringLiteral("/dashboard")));
    // The same button is clicked again without any reset in between, which shows that a failed
    // finish can simply be repeated.
    transport->status = 204;
    test::click(item("onboardingSkip"));
    ASSERT_TRUE(navigatedTo(QStringLiteral("/dashboard")));
}

}  // namespace
}  // namespace sorvantik
