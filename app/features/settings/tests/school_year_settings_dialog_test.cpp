/*
 * Checks the wording and date rules behind the school year dialog with plain values, then drives
 * the real dialog over an otherwise empty page. The fixture replaces the shift preview and the
 * WebUntis port with objects the tests keep hold of, so a test can change their answers while the
 * dialog is open. Edits go through the dialog's model, while saving, confirming and fetching go
 * through clicks on its buttons. Saving and fetching finish later, so the tests wait for the toast
 * that reports the outcome before they compare dates or count the rows in school_years.
 */
#include "app/core/providers/composition_ports.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/features/classes/presentation/tests/class_screens_fixture.h"
#include "app/features/settings/school_year/config_year_provider.h"
#include "app/features/settings/school_year/school_year_settings_dialog.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

// Declared at global scope because a declaration inside sorvantik would name a different function.
void qml_register_types_Sorvantik_Settings();

namespace sorvantik {
namespace {

TEST(SchoolYearSettingsRulesTest, TheShiftMessageCountsWhatMovesAndAlwaysEndsWithTheEvents)
{
    // The country picks the term inside the sentence: DE yields Datums-Halbjahr, AT yields
    // Datums-Semester.
    const Terminology& de = Terminology::forCountry(QStringLiteral("DE"));
    const QString closing = QStringLiteral("Ereignisse und Fehlzeiten folgen dem Datum automatisch.");
    // The first number counts entries that change half-year, the second the assessments that keep
    // theirs. Each paragraph brings its own blank line, so the closing sentence is appended
    // directly.
    EXPECT_EQ(shiftMessage({3, 1}, de),
              QStringLiteral("3 Mitarbeits-Einträge wechseln damit das Halbjahr.\n\n1 Leistungsnachweise weichen vom "
                             "Datums-Halbjahr ab und bleiben UNVERÄNDERT (bewusste Zuordnung – bei Bedarf im "
                             "Leistungsnachweis anpassen).\n\n")
                  + closing);
    // A zero count drops its whole paragraph: {0, 2} starts with the assessments instead of
    // reporting 0 entries.
    EXPECT_EQ(shiftMessage({0, 2}, Terminology::forCountry(QStringLiteral("AT"))),
              QStringLiteral("2 Leistungsnachweise weichen vom Datums-Semester ab und bleiben UNVERÄNDERT (bewusste "
                             "Zuordnung – bei Bedarf im Leistungsnachweis anpassen).\n\n")
                  + closing);
    EXPECT_EQ(shiftMessage({0, 0}, de), closing);
}

TEST(SchoolYearSettingsRulesTest, DateRowWindowsFollowTheLabelsYears)
{
    // Row 0 is the first day. For 24/25 its window runs from February 2024 to January 2025, so the
    // start can move by months but stays near 2024.
    EXPECT_EQ(dateRowWindow(QStringLiteral("24/25"), 0),
              DaySpan(CalendarDay::of(2024, 2, 1), CalendarDay::of(2025, 1, 31)));
    // Row 1, the last day, gets the same window one year later.
    EXPECT_EQ(dateRowWindow(QStringLiteral("24/25"), 1),
              DaySpan(CalendarDay::of(2025, 2, 1), CalendarDay::of(2026, 1, 31)));
    // Without a row the window spans both: it starts where row 0's starts and ends where row 1's
    // ends.
    EXPECT_EQ(dateRowWindow(QStringLiteral("24/25"), std::nullopt),
              DaySpan(CalendarDay::of(2024, 2, 1), CalendarDay::of(2026, 1, 31)));
    // No years can be read from this label, so a wide fixed range is used instead of a failure.
    EXPECT_EQ(dateRowWindow(QStringLiteral("neu"), 0),
              DaySpan(CalendarDay::of(2020, 1, 1), CalendarDay::of(2100, 1, 1)));
}

// Answers each preview with the report held at that moment, whatever label and bounds are passed
// in. A test can therefore set the report after the dialog has opened.
class FixedShiftPreview final : public ISemesterShiftPreview
{
public:
    SemesterShiftReport report;
    QCoro::Task<SemesterShiftReport> preview(QString, SchoolYearConfig, SchoolYearConfig) override { co_return report; }
};

// WebUntis as the dialog sees it: the school year's days of the start year asked for, or none.
class SchoolYearDatesSource final : public IWebUntisSync
{
public:
    // Left empty, the dialog reports WebUntis as unreachable or not configured.
    std::optional<UntisSchoolYearDates> dates;
    // Start years in the order of the requests, which shows both what was asked and how often.
    QList<int> asked;
    // While held, no answer comes: the dialog can be seen busy however slowly the test runs.
    bool held = false;

    QCoro::Task<std::optional<UntisSchoolYearDates>> fetchSchoolYearDates(int startYear) override
    {
        asked.append(startYear);
        // The body runs before the flag is checked, so even an unheld answer arrives at least one
        // sleep after the click. The dates are read after the loop, so a value set during the wait
        // still counts.
        do {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        } while (held);
        co_return dates;
    }
    // The interface demands the remaining operations too; they finish at once with fixed results.
    QCoro::Task<UntisSyncResult> syncTeacherTimetable(bool, std::optional<CalendarDay>) override
    {
        co_return UntisFresh{};
    }
    QCoro::Task<UntisSyncResult> fetchTimegrid() override { co_return UntisFresh{}; }
    QCoro::Task<ImportAnalysis> analyzeMissingClassesForYear(QString, UntisProgress) override
    {
        co_return ImportSessionEnded{};
    }
    QCoro::Task<FullYearImport> syncFullYear(QString, UntisProgress, SchoolYearConfigSet) override
    {
        co_return FullYearImport{YearUnknownAtUntis{},
                                 DaySpan(CalendarDay::of(2024, 8, 1), CalendarDay::of(2025, 7, 31))};
    }
    QCoro::Task<void> testCredentials(QString, QString, QString, QString) override { co_return; }
};

class SchoolYearSettingsDialogTest : public test::ClassScreensTest
{
protected:
    void SetUp() override
    {
        ClassScreensTest::SetUp();
        (void)&qml_register_types_Sorvantik_Settings;
        // The replacements are handed over before the dialog exists, so it meets them from its
        // first read. With fetching set to happen on the device, the WebUntis button is on offer.
        open("Item { objectName: \"page\"; anchors.fill: parent }",
             {semesterShiftPreviewProvider.overrideWithValue(std::shared_ptr<ISemesterShiftPreview>(preview)),
              untisFetchSiteProvider.overrideWithValue(std::make_shared<UntisFetchSite>(UntisFetchOnDevice{})),
              webUntisSyncPortProvider.overrideWithValue(std::shared_ptr<IWebUntisSync>(untis))},
             QSize(1000, 1100));
        // The dialog's task is kept in the fixture, as the dialog stays open beyond SetUp.
        running = showSchoolYearSettingsDialog(item(QStringLiteral("page")), *session);
        // The save button shows that the content is built; looking up the settings item earlier
        // could yield null, which the next statement would dereference.
        ASSERT_TRUE(shows(QStringLiteral("saveBounds")));
        model = qobject_cast<SchoolYearSettingsModel*>(
            item(QStringLiteral("schoolYearSettings"))->property("model").value<QObject*>());
        ASSERT_NE(model, nullptr);
    }
    // Rows come in model order: first day, last day, end of the first half-year.
    QStringList values() const
    {
        QStringList shown;
        for (int row = 0; row < model->rows()->rowCount(); ++row) {
            shown.append(model->rows()->valueAt(row));
        }
        return shown;
    }

    // The same objects are given to the overrides, so changes made here reach the open dialog.
    std::shared_ptr<FixedShiftPreview> preview = std::make_shared<FixedShiftPreview>();
    std::shared_ptr<SchoolYearDatesSource> untis = std::make_shared<SchoolYearDatesSource>();
    std::optional<QCoro::Task<void>> running;
    // Borrowed from the dialog's item, not owned by the fixture.
    SchoolYearSettingsModel* model = nullptr;
};

TEST_F(SchoolYearSettingsDialogTest, TheOrderIsCheckedAndAMoveWithoutShiftsSavesWithoutAsking)
{
    bool titled = false;
    // More than one item may carry this name, so one match among them is enough.
    for (QQuickItem* title : all(QStringLiteral("dialogTitle"))) {
        titled = titled || title->property("text").toString() == QStringLiteral("Schuljahr & Halbjahre");
    }
    EXPECT_TRUE(titled);
    EXPECT_EQ(model->label(), QStringLiteral("24/25"));
    EXPECT_EQ(values(), (QStringList{"01.08.2024", "31.07.2025", "31.01.2025"}));
    EXPECT_EQ(
        model->hint(),
        QStringLiteral("Daten bis einschließlich Stichtag zählen zum 1. Halbjahr, alles danach zum 2. Halbjahr."));

    // Equal to the first day, 01.08.2024: the lower comparison is strict, so saving is refused.
    model->setDay(2, CalendarDay::of(2024, 8, 1));
    test::click(item(QStringLiteral("saveBounds")));

    ASSERT_TRUE(test::waitUntil(
        [&] { return toastText() == QStringLiteral("Ungültige Reihenfolge: Beginn < Halbjahreswechsel ≤ Ende."); }));

    // The end of the first half-year may be the last day.
    model->setDay(2, CalendarDay::of(2025, 7, 31));
    test::click(item(QStringLiteral("saveBounds")));
    ASSERT_TRUE(
        test::waitUntil([&] { return toastText() == QStringLiteral("Schuljahr-Grenzen für 24/25 gespeichert."); }));
    // The preview's default report contains no shifts, so no question was raised on the way to
    // saving.
    EXPECT_EQ(all(QStringLiteral("dialogConfirm")).size(), 0);

    // Another year discards the edits and loads its bounds.
    model->setDay(0, CalendarDay::of(2024, 8, 15));
    // The switch takes effect within the call: the provider and the rows are compared without a
    // wait.
    model->chooseYear(QStringLiteral("23/24"));
    EXPECT_EQ(session->read(configYearProvider), QStringLiteral("23/24"));
    EXPECT_EQ(values(), (QStringList{"01.08.2023", "31.07.2024", "31.01.2024"}));
}

TEST_F(SchoolYearSettingsDialogTest, AMoveThatShiftsEntriesAsksAndNamesTheCountOrSavesNothingWhenCancelled)
{
    preview->report = {3, 1};
    // Cancelling comes first, while the table is still empty; after a confirmed save the count of
    // 0 could not be shown.
    for (const bool confirm : {false, true}) {
        // A toast or dialog left from the round before would satisfy the waits below too early.
        ToastController::instance().dismiss();
        ASSERT_TRUE(gone(QStringLiteral("dialogConfirm")));
        ASSERT_TRUE(shows(QStringLiteral("saveBounds")));
        // 15 February lies between the first and last day, so the order check passes and the
        // question about shifts follows.
        model->setDay(2, CalendarDay::of(2025, 2, 15));
        test::click(item(QStringLiteral("saveBounds")));
        ASSERT_TRUE(shows(QStringLiteral("dialogConfirm")));
        test::click(item(QString::fromLatin1(confirm ? "dialogConfirm" : "dialogCancel")));
        if (confirm) {
            ASSERT_TRUE(test::waitUntil([&] {
                return toastText()
                       == QStringLiteral("Grenzen gespeichert – 3 Einträge zählen ab jetzt im anderen Halbjahr.");
            }));
        } else {
            // A save that does not happen sends no signal to wait for, so a short fixed time is
            // given before looking for traces of one.
            QTest::qWait(50);
            EXPECT_EQ(toastText(), QString());
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM school_years")), 0);
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM school_years")), 1);
}

TEST_F(SchoolYearSettingsDialogTest, FromWebUntisFillsTheFirstAndLastDayAndStoresNothingUntilSaved)
{
    QQuickItem* button = item(QStringLiteral("fromUntis"));
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(model->untisLabel(), QStringLiteral("Aus WebUntis"));

    // Not reachable or not configured: the form stays.
    untis->held = true;
    // Held back, the answer cannot overtake the checks of the busy state that follow the click.
    test::click(button);
    EXPECT_TRUE(model->importing());
    EXPECT_FALSE(button->isVisible());
    untis->held = false;
    ASSERT_TRUE(test::waitUntil(
        [&] { return toastText() == QStringLiteral("WebUntis nicht erreichbar oder nicht konfiguriert."); }));
    EXPECT_FALSE(model->importing());
    // The failed fetch leaves all three dates as they were.
    EXPECT_EQ(values(), (QStringList{"01.08.2024", "31.07.2025", "31.01.2025"}));

    ToastController::instance().dismiss();
    untis->dates = UntisSchoolYearDates{DaySpan(CalendarDay::of(2024, 9, 2), CalendarDay::of(2025, 7, 18)), 10};
    test::click(button);
    ASSERT_TRUE(test::waitUntil(
        [&] { return toastText() == QStringLiteral("Termine aus WebUntis übernommen – bitte speichern."); }));
    // Both attempts asked for 2024, the start year of 24/25, including the one that brought
    // nothing.
    EXPECT_EQ(untis->asked, (QList<int>{2024, 2024}));
    // The fetched span fills rows 0 and 1; the end of the first half-year keeps its 31.01.2025.
    EXPECT_EQ(values(), (QStringList{"02.09.2024", "18.07.2025", "31.01.2025"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM school_years")), 0);
    test::click(item(QStringLiteral("saveBounds")));
    ASSERT_TRUE(
        test::waitUntil([&] { return toastText() == QStringLiteral("Schuljahr-Grenzen für 24/25 gespeichert."); }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM school_years")), 1);
}

}  // namespace
}  // namespace sorvantik
