/*
 * Drives the retention prompts through the real dialog and checks what is left afterwards in the
 * database, the settings and the toast. The prompt tests start a task with handle(), wait for the
 * dialog, press a button or Escape, and only then wait for the task, since it ends when the dialog
 * closes. The cases inside one test share a database, so their order matters: a deletion in one
 * case is still there in the next. The last test opens no dialog and only checks which class the
 * session bindings supply.
 */
#include "app/core/retention/retention_providers.h"
#include "app/core/school_year/active_year.h"
#include "app/features/settings/retention/retention_action_flow.h"
#include "app/features/settings/retention/retention_texts.h"
#include "app/features/settings/tests/retention_screens_fixture.h"
#include "app/shared/active_school_year/active_school_year.h"
#include "packages/retention/retention_snooze.h"

namespace sorvantik {
namespace {

// The fixture's constant is an inline variable defined earlier in this translation unit, so it is
// initialised before this copy is made.
const CalendarDay kToday = test::RetentionScreensTest::kToday;

using RetentionPromptsTest = test::RetentionScreensTest;

// Runs the same question three times over one database. The deleting end has to come last, because
// the two before it expect 19/20 to be there still.
TEST_F(RetentionPromptsTest, TheQuestionDeletesOnlyOnEndgueltigLoeschenAndEveryOtherEndSnoozesForTwoWeeks)
{
    enum class End { keep, dismiss, remove };
    for (const End end : {End::keep, End::dismiss, End::remove}) {
        SCOPED_TRACE(int(end));
        // The round before has left a snooze. Without clearing it, the check after deleting that
        // today is not snoozed would fail on the old value.
        test::waitFor(session->read(retentionSnoozeProvider)->clear());
        // The controller is a singleton, so a toast from an earlier round or test could otherwise
        // be read as the answer of this one.
        ToastController::instance().dismiss();
        // Waiting for the task here would hang, as it needs the click or key press further down to
        // finish.
        auto running = handle(RetentionAsk{scope});
        ASSERT_TRUE(shows(QStringLiteral("retentionDelete")));
        EXPECT_TRUE(titled(QStringLiteral("Alte Schuljahre löschen?")));
        EXPECT_EQ(text("retentionPromptMessage"), retentionDeleteMessage(scope));
        EXPECT_TRUE(text("retentionPromptMessage").startsWith(QStringLiteral("Schuljahr 19/20 und älter endgültig")));
        // The question carries the warning that it is irrevocable in its message, so the separate
        // note stays hidden; the announcement below shows it.
        EXPECT_FALSE(item(QStringLiteral("retentionPromptNote"))->isVisible());
        EXPECT_EQ(text("retentionKeep"), QStringLiteral("Behalten"));
        EXPECT_EQ(text("retentionExport"), QStringLiteral("Vorher exportieren"));
        EXPECT_EQ(item(QStringLiteral("retentionDelete"))->property("label"), QStringLiteral("Endgültig löschen"));
        if (end == End::keep) {
            test::click(item(QStringLiteral("retentionKeep")));
        } else if (end == End::dismiss) {
            test::key(qml->view(), Qt::Key_Escape);
        } else {
            test::click(item(QStringLiteral("retentionDelete")));
        }
        test::waitFor(std::move(running));
        EXPECT_TRUE(gone(QStringLiteral("retentionDelete")));
        if (end == End::remove) {
            EXPECT_EQ(classYears(), QStringList{QStringLiteral("24/25")});
            EXPECT_EQ(toastText(), QStringLiteral("Alte Schuljahre wurden gelöscht."));
            EXPECT_FALSE(snoozed(kToday));
            EXPECT_TRUE(stored(QStringLiteral("retention_last_purge")).has_value());
        } else {
            EXPECT_EQ(classYears(), (QStringList{"19/20", "24/25"}));
            EXPECT_EQ(toastText(), QString());
            // The snooze covers days 0 to 13 and ends on day 14: from 15 March, 28 March is still
            // quiet and 29 March asks again.
            EXPECT_TRUE(snoozed(kToday.addDays(13)));
            EXPECT_FALSE(snoozed(kToday.addDays(14)));
        }
    }
}

// Postponing deletes nothing, so all four cases can use the same scope and the same classes.
TEST_F(RetentionPromptsTest, TheAnnouncementSaysWhenAndAufschiebenMovesItsDueDayTwoWeeksOn)
{
    struct Case
    {
        // Days from today to the announced day; zero and negative values stand for a day that has
        // already come.
        int dueIn;
        const char* when;
    };
    // One day is named as tomorrow and five are counted. For 0 and -3 a count would make no sense,
    // so both fall back to the vague wording.
    const Case cases[] = {
        {1, "morgen"}, {5, "in 5 Tagen"}, {0, "in den nächsten Tagen"}, {-3, "in den nächsten Tagen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dueIn);
        const RetentionAnnouncement announcement{kToday.addDays(c.dueIn), QStringLiteral("19/20"),
                                                 QStringLiteral("auto:3")};
        auto running = handle(RetentionRemind{scope, announcement});
        ASSERT_TRUE(shows(QStringLiteral("retentionDelete")));
        EXPECT_TRUE(titled(QStringLiteral("Alte Schuljahre werden gelöscht")));
        // The counts come from the fixture's scope through the same list function the prompt's
        // text is compared with. The time wording contains an umlaut, hence fromUtf8 and not
        // fromLatin1.
        EXPECT_EQ(text("retentionPromptMessage"),
                  QStringLiteral("Nach der von dir eingestellten Aufbewahrungsdauer werden ")
                      + QString::fromUtf8(c.when) + QStringLiteral(" automatisch gelöscht: ")
                      + retentionScopeList(RetentionCounts::of(scope))
                      + QStringLiteral(" (Schuljahr 19/20 und älter)."));
        EXPECT_EQ(text("retentionPromptNote"), QStringLiteral("Die Löschung ist unwiderruflich – auf allen Geräten."));
        EXPECT_EQ(text("retentionKeep"), QStringLiteral("Aufschieben"));
        EXPECT_EQ(item(QStringLiteral("retentionDelete"))->property("label"), QStringLiteral("Jetzt löschen"));
        test::click(item(QStringLiteral("retentionKeep")));
        test::waitFor(std::move(running));
        EXPECT_TRUE(gone(QStringLiteral("retentionDelete")));
        const std::optional<RetentionAnnouncement> postponed =
            RetentionAnnouncement::fromJson(stored(QStringLiteral("retention_announcement")));
        // The new day counts from today, not from the old due day: an announcement for 20 March
        // moves to 29 March, not to 3 April. Year and mode are carried over unchanged.
        EXPECT_EQ(postponed,
                  (RetentionAnnouncement{kToday.addDays(14), QStringLiteral("19/20"), QStringLiteral("auto:3")}));
        EXPECT_EQ(classYears(), (QStringList{"19/20", "24/25"}));
    }

    // A new announcement is stored before it shows; closing it otherwise keeps it as it is.
    const RetentionAnnouncement fresh{kToday.addDays(14), QStringLiteral("19/20"), QStringLiteral("auto:3")};
    // The loop's last postponement left exactly the same value as the fresh announcement.
    // Overwriting it makes the next check prove that handling the action stored it.
    save(QStringLiteral("retention_announcement"), QStringLiteral("{}"));
    auto running = handle(RetentionAnnounce{scope, fresh});
    ASSERT_TRUE(shows(QStringLiteral("retentionDelete")));
    // Read while the dialog is still open, which shows that storing does not wait for the user's
    // answer.
    EXPECT_EQ(RetentionAnnouncement::fromJson(stored(QStringLiteral("retention_announcement"))), fresh);
    EXPECT_TRUE(text("retentionPromptMessage").contains(QStringLiteral(" in 14 Tagen ")));
    test::key(qml->view(), Qt::Key_Escape);
    test::waitFor(std::move(running));
    EXPECT_EQ(RetentionAnnouncement::fromJson(stored(QStringLiteral("retention_announcement"))), fresh);
    EXPECT_EQ(classYears(), (QStringList{"19/20", "24/25"}));
}

// The cases build on each other: the refused purge leaves both years, the silent one removes
// 19/20, and the last one needs it back and viewed.
TEST_F(RetentionPromptsTest, DeletingLeavesTheViewedYearUnlessItWasPurgedAndAFailureKeepsEverything)
{
    const RetentionAnnouncement announcement{kToday, QStringLiteral("19/20"), QStringLiteral("auto:3")};
    // Built by hand, because the fixture's search does not return 24/25, the year still running on
    // 15 March 2025. It matches the one class and one pupil stored for that year.
    const RetentionScope current{{QStringLiteral("24/25")}, std::nullopt, 1, 1, 0, 0, 0, 0};
    struct Case
    {
        const char* name;
        RetentionAction action;
        // Only the reminder opens a dialog that waits for a button; both purges run to their end
        // without one.
        bool pressDelete;
        QString viewedBefore;
        QString viewedAfter;
        QString toast;
        QStringList years;
    };
    const QString silently = QStringLiteral(
        "Alte Schuljahre wurden wie angekündigt gelöscht. Die Einstellungen zeigen, was gelöscht wurde.");
    const Case cases[] = {
        // The purge of a year that is not due deletes nothing and says so.
        {"refused", RetentionPurge{current}, false, "24/25", "24/25", "Löschen fehlgeschlagen.", {"19/20", "24/25"}},
        {"silent", RetentionPurge{scope}, false, "24/25", "24/25", silently, {"24/25"}},
        {"now, viewed purged", RetentionRemind{scope, announcement}, true, "19/20", "24/25", silently, {"24/25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToastController::instance().dismiss();
        // Only the last case gets here without 19/20, after the silent purge. It is refilled with
        // one class and one pupil, so there is something to view and to delete again.
        if (!classYears().contains(QStringLiteral("19/20"))) {
            addStudent(addClass(QStringLiteral("Klasse 19/20"), QStringLiteral("19/20")).id, QStringLiteral("Bo"),
                       QStringLiteral("M"));
        }
        if (session->read(activeYearProvider) != c.viewedBefore) {
            ASSERT_TRUE(
                test::waitFor(switchActiveSchoolYear(page(), *session, c.viewedBefore, YearChoiceReason::user)));
            // The provider may follow the switch with a delay. Starting the action sooner could
            // test it with the wrong viewed year.
            ASSERT_TRUE(test::waitUntil([&] { return session->read(activeYearProvider) == c.viewedBefore; }));
        }
        auto running = handle(c.action);
        if (c.pressDelete) {
            ASSERT_TRUE(shows(QStringLiteral("retentionDelete")));
            test::click(item(QStringLiteral("retentionDelete")));
        }
        test::waitFor(std::move(running));
        EXPECT_EQ(toastText(), c.toast);
        // The viewed year is polled because it can change after the task has ended. In the last
        // case 19/20 is viewed and purged, so the view has to move to 24/25.
        EXPECT_TRUE(test::waitUntil([&] { return session->read(activeYearProvider) == c.viewedAfter; }))
            << session->read(activeYearProvider).toStdString();
        EXPECT_EQ(classYears(), c.years);
    }
    const std::optional<RetentionTrace> trace =
        RetentionTrace::fromJson(stored(QStringLiteral("retention_last_purge")));
    ASSERT_TRUE(trace.has_value());
    EXPECT_EQ(trace->oldestYear, QStringLiteral("19/20"));
    // Two purges of one class each have run by now. A count of 1 and not 2 shows that the trace
    // describes the last purge and is not a running total.
    EXPECT_EQ(trace->classes, 1);
}

// One question stays open through all four delivery results, so each case also proves that the
// export before it did not close the dialog.
TEST_F(RetentionPromptsTest, VorherExportierenDeliversTheDueYearsAndLeavesTheQuestionOpen)
{
    auto running = handle(RetentionAsk{scope});
    ASSERT_TRUE(shows(QStringLiteral("retentionExport")));
    struct Case
    {
        DeliveryResult answer;
        QString toast;
    };
    // An unsupported delivery reads like a failed one, while a cancelled one stays silent because
    // the user ended it.
    const Case cases[] = {
        {DeliveryResult::done, QStringLiteral("Export gespeichert: ")},
        {DeliveryResult::failed, QStringLiteral("Fehler beim Erstellen des Exports.")},
        {DeliveryResult::unsupported, QStringLiteral("Fehler beim Erstellen des Exports.")},
        {DeliveryResult::cancelled, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        ToastController::instance().dismiss();
        delivery->answer = c.answer;
        // The list keeps growing over the cases, so each one waits for exactly one more entry. The
        // fake records a delivery whatever answer it is set to give.
        const qsizetype before = delivery->delivered.size();
        test::click(item(QStringLiteral("retentionExport")));
        ASSERT_TRUE(test::waitUntil([&] { return delivery->delivered.size() == before + 1; }));
        // The button is enabled again once the export is over. Checking earlier could miss the
        // toast, and the next click could hit a disabled button.
        ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("retentionExport"))->isEnabled(); }));
        // A saved file is named in the toast.
        EXPECT_EQ(toastText(),
                  c.answer == DeliveryResult::done ? c.toast + delivery->delivered.last().fileName : c.toast);
        // The archive of the due years only.
        EXPECT_TRUE(delivery->delivered.last().fileName.startsWith(QStringLiteral("Sorvantik_Export_19_20_")))
            << delivery->delivered.last().fileName.toStdString();
        // At the button: its rectangle in the window.
        EXPECT_GT(delivery->delivered.last().anchor.rect.width(), 0);
        EXPECT_TRUE(shows(QStringLiteral("retentionDelete")));
    }
    // The task still waits for an answer to the question; keeping the data ends it before the
    // fixture is torn down.
    test::click(item(QStringLiteral("retentionKeep")));
    test::waitFor(std::move(running));
    EXPECT_EQ(classYears(), (QStringList{"19/20", "24/25"}));
}

TEST_F(RetentionPromptsTest, EverySessionGetsTheRetentionPromptsOfTheSettings)
{
    Container bound(settingsSessionBindings());
    // The cast gives null for a missing port as well as for one of another class, so this single
    // check covers both.
    EXPECT_NE(std::dynamic_pointer_cast<RetentionActionFlow>(bound.read(retentionActionPortProvider)), nullptr);
}

}  // namespace
}  // namespace sorvantik
