/*
 * Drives the daily entry sheet through its form, note, submit and dismissal, then compares what
 * the repository holds afterwards. The fixture's `entries` can delay or refuse writes and counts
 * those it started, while `stored()` gives the day as saved. Writes run asynchronously and one
 * behind the other, so a test polls with waitUntil or awaits the returned task before it reads the
 * result.
 */
#include "app/features/grades/presentation/tests/daily_entry_sheet_fixture.h"
#include "app/features/grades/providers.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/student_event_registry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::DailyEntrySheetTest;

// Waits until the sheet's form takes input: the class's grades have arrived.
void waitReady(DailyEntrySheet& sheet)
{
    // A fatal assertion leaves only the function it stands in, so after a timeout here the calling
    // test is marked failed but runs on.
    ASSERT_TRUE(test::waitUntil([&] { return sheet.ready(); }));
}

TEST_F(DailyEntrySheetTest, PicksAndAnAbsenceMadeAtOnceLandInTheTeachersOrder)
{
    DailyEntrySheet sheet(inputs(), *session, nullptr);
    waitReady(sheet);
    // The first pick is slow: the second pick and "E" must wait behind it, not overtake it.
    entries->delays = {150, 20, 0};
    // Option indexes start at 0 for grade 1, so the taps ask for 2, then 3, then an excused
    // absence. Run side by side, the 0 ms write would end first and the 150 ms one last, which
    // would bring a grade back over the absence.
    sheet.form()->tapOption(1);
    sheet.form()->tapOption(2);
    sheet.form()->tapAbsence(true);
    // Three started writes are asked for as well, so an idle moment before the last one cannot end
    // the wait early.
    ASSERT_TRUE(test::waitUntil([&] { return entries->started == 3 && !sheet.busy(); }));
    ASSERT_TRUE(test::waitUntil([&] { return stored().absence().has_value(); }));
    const DailyEntry day = stored();
    EXPECT_EQ(day.absence(), AbsenceRegistry::excused());
    EXPECT_FALSE(day.value());
    EXPECT_TRUE(sheet.form()->excusedOn());
    EXPECT_EQ(sheet.form()->selectedIndex(), -1);
    EXPECT_EQ(sheet.errorLine(), QString());
}

TEST_F(DailyEntrySheetTest, AQueuedWriteFinishesAfterTheSheetHasGone)
{
    auto sheet = std::make_unique<DailyEntrySheet>(inputs(), *session, nullptr);
    waitReady(*sheet);
    entries->delays = {100, 0};
    sheet->form()->tapOption(0);
    sheet->form()->tapMarker(false);
    // The first write is still held for 100 ms and the marker waits behind it, so the queue must
    // carry on without the sheet object.
    sheet.reset();
    ASSERT_TRUE(test::waitUntil([&] { return stored().hasMarker(StudentEventRegistry::homeworkMissing()); }));
    EXPECT_EQ(stored().value(), Decimal(1));
}

TEST_F(DailyEntrySheetTest, FertigWritesTheVisitAndAFailureKeepsTheSheetOpenWithItsLine)
{
    DailyEntrySheet sheet(inputs(), *session, nullptr);
    waitReady(sheet);
    // "Fertig" without any change: nothing is written and the sheet is done.
    test::waitFor(sheet.submit(QPointer<DailyEntrySheet>(&sheet), nullptr));
    EXPECT_EQ(entries->started, 0);
    EXPECT_EQ(doneCalls, 1);

    sheet.setNote(QStringLiteral("  müde  "));
    entries->failing = true;
    test::waitFor(sheet.submit(QPointer<DailyEntrySheet>(&sheet), nullptr));
    EXPECT_EQ(sheet.errorLine(), QStringLiteral("Speichern fehlgeschlagen."));
    EXPECT_EQ(doneCalls, 1);
    EXPECT_FALSE(stored().note());

    // The note is not typed again: the sheet kept it through the failure, so this attempt has
    // something to write.
    entries->failing = false;
    test::waitFor(sheet.submit(QPointer<DailyEntrySheet>(&sheet), nullptr));
    EXPECT_EQ(doneCalls, 2);
    EXPECT_EQ(stored().note(), QStringLiteral("müde"));
    EXPECT_FALSE(stored().value());
}

TEST_F(DailyEntrySheetTest, DismissingWritesTheTypedNoteAndAPickStillWaiting)
{
    auto sheet = std::make_unique<DailyEntrySheet>(inputs(), *session, nullptr);
    waitReady(*sheet);
    entries->delays = {80, 0};
    sheet->form()->tapOption(3);
    sheet->setNote(QStringLiteral("Gute Mitarbeit"));
    // The task is started while the sheet lives and awaited after it is destroyed, so the rest of
    // it must not need the sheet. The note's write must also build on the pick before it, or grade
    // 4 would be lost.
    auto flushing = sheet->flushAfterDismissal();
    sheet.reset();
    test::waitFor(std::move(flushing));
    const DailyEntry day = stored();
    EXPECT_EQ(day.value(), Decimal(4));
    EXPECT_EQ(day.note(), QStringLiteral("Gute Mitarbeit"));
}

TEST_F(DailyEntrySheetTest, AStoredNoteSurvivesEmptyCallerGrades)
{
    store(2, QStringLiteral("alt"));
    DailyEntrySheet sheet(inputs({}), *session, nullptr);
    // Before the class's grades arrive (a read may also deliver them at once) the caller's (empty)
    // view shows, nothing takes input, and a dismissal writes nothing.
    if (!sheet.ready()) {
        EXPECT_EQ(sheet.note(), QString());
        EXPECT_FALSE(sheet.form()->enabled());
        test::waitFor(sheet.flushAfterDismissal());
        EXPECT_EQ(entries->started, 0);
    }
    waitReady(sheet);
    EXPECT_EQ(sheet.note(), QStringLiteral("alt"));
    EXPECT_TRUE(sheet.form()->enabled());
    EXPECT_EQ(sheet.form()->selectedIndex(), 1);
    test::waitFor(sheet.flushAfterDismissal());
    EXPECT_EQ(stored().note(), QStringLiteral("alt"));
    EXPECT_EQ(stored().value(), Decimal(2));
}

TEST_F(DailyEntrySheetTest, TheDeleteButtonShowsOnlyForADayWithContent)
{
    DailyEntrySheet sheet(inputs(), *session, nullptr);
    waitReady(sheet);
    EXPECT_FALSE(sheet.canDeleteDay());
    sheet.form()->tapMarker(true);
    ASSERT_TRUE(test::waitUntil([&] { return sheet.canDeleteDay(); }));
    EXPECT_TRUE(sheet.form()->materialOn());
}

TEST_F(DailyEntrySheetTest, AMarkerOnAnAbsentDaySaysTheEntriesWereReset)
{
    DailyEntrySheet sheet(inputs(), *session, nullptr);
    waitReady(sheet);
    sheet.form()->tapAbsence(false);
    ASSERT_TRUE(test::waitUntil([&] { return stored().absence() == AbsenceRegistry::unexcused(); }));
    // Storage may show the absence before the sheet has finished its own work, so the next tap
    // waits for both.
    ASSERT_TRUE(test::waitUntil([&] { return !sheet.busy(); }));
    sheet.form()->tapMarker(false);
    ASSERT_TRUE(test::waitUntil(
        [&] { return sheet.infoLine() == QStringLiteral("Bestehende Einträge wurden zurückgesetzt"); }));
    EXPECT_FALSE(stored().absence());
    EXPECT_TRUE(stored().hasMarker(StudentEventRegistry::homeworkMissing()));
}

TEST_F(DailyEntrySheetTest, LateMinutesFromElsewhereAreClampedBeforeTheyShow)
{
    // The absence goes in through the real repository, past the sheet; its 1e12 minutes must come
    // out as 999 in the label.
    sorvantik::test::waitFor(real->mutate(pupil, day, [](const DailyEntry& entry) {
        return entry.withAbsence(AbsenceRegistry::late(), true, 1e12).first;
    }));
    DailyEntrySheet sheet(inputs(), *session, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return sheet.form()->lateOn(); }));
    EXPECT_EQ(sheet.form()->lateLabel(), QStringLiteral("Verspätet (999 Min.)"));
}

}  // namespace
}  // namespace sorvantik
