/*
 * Checks the dialog that assigns a class to a period and the one that links a WebUntis course to a
 * class. Some tests drive the dialog object directly: they change a choice, wait until the length
 * field has been worked out again, and then read the reason, the length or the result of submit.
 * Others show the dialog over a page and reach its controls by keyboard. A submit that succeeds
 * leaves a result in its frame, while a refused one leaves the frame empty and shows a toast. The
 * fixture base supplies the container, the class 7a in seventh and the stored lessons that both
 * suites work on.
 */
#include "app/features/timetable/presentation/dialogs/assign_class_dialog.h"
#include "app/features/timetable/presentation/dialogs/link_untis_class_dialog.h"

#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/features/classes/providers.h"
#include "app/features/timetable/presentation/tests/timetable_dialogs_fixture.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The table pins down which inputs count. Interval 0 yields the default recurrence whatever end
// and date say. A date survives only together with customDate, so semesterEnd with a date drops
// it. A customDate without a date turns into semesterEnd, as a custom end would otherwise have no
// day to stop at.
TEST(AssignRecurrenceTest, TheRecurrenceSoFarFillsAMissingCustomEndWithTheSemester)
{
    const CalendarDay end = CalendarDay::of(2026, 2, 1);
    struct Case
    {
        int interval;
        RecurrenceEnd end;
        std::optional<CalendarDay> date;
        ScheduleRecurrence expected;
    };
    const QList<Case> cases{
        {0, RecurrenceEnd::schoolYearEnd, end, ScheduleRecurrence{}},
        {1, RecurrenceEnd::schoolYearEnd, std::nullopt, ScheduleRecurrence{1, RecurrenceEnd::schoolYearEnd, {}}},
        {2, RecurrenceEnd::customDate, end, ScheduleRecurrence{2, RecurrenceEnd::customDate, end}},
        {1, RecurrenceEnd::customDate, std::nullopt, ScheduleRecurrence{1, RecurrenceEnd::semesterEnd, {}}},
        {1, RecurrenceEnd::semesterEnd, end, ScheduleRecurrence{1, RecurrenceEnd::semesterEnd, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recurrenceSoFar(c.interval, c.end, c.date), c.expected) << c.interval << " " << int(c.end);
    }
}

// The label is built from what the lesson has: nothing gives an empty string, a subject stands
// alone, and class and subject are joined by a dot. Markup in the subject must come through
// unchanged, neither escaped nor stripped.
TEST(LinkCourseTest, TheCourseLabelAndItsIdsFromTheImportedLesson)
{
    TimetableLesson lesson;
    lesson.source = LessonSource::untis;
    EXPECT_EQ(untisCourseLabel(lesson), QString());
    lesson.subject = QStringLiteral("<img src=x>");
    EXPECT_EQ(untisCourseLabel(lesson), QStringLiteral("<img src=x>"));
    lesson.className = QStringLiteral("5b");
    EXPECT_EQ(untisCourseLabel(lesson), QStringLiteral("5b · <img src=x>"));

    EXPECT_EQ(untisCourseRef(lesson), (ExternalClassRef{0, 0}));
    lesson.untisClassId = 12;
    // An id too large for the reference has to become 0 while the class id 12 stays intact. A
    // plain cast to a 32-bit int would give -1 here, which the comparison would catch.
    lesson.untisSubjectId = std::numeric_limits<qint64>::max();
    EXPECT_EQ(untisCourseRef(lesson), (ExternalClassRef{12, 0}));
}

class AssignClassDialogTest : public test::TimetableDialogsTest
{
protected:
    // The weekday is derived from the date, so the two cannot contradict each other. The dialog
    // gets no parent, which leaves the returned unique_ptr as its owner.
    std::unique_ptr<AssignClassDialog> open(QList<SchoolClassEntity> classes, CalendarDay date, int period)
    {
        AssignClassDialog::Inputs inputs;
        inputs.classes = std::move(classes);
        inputs.weekday = date.weekday();
        inputs.date = date;
        inputs.period = period;
        inputs.slots = DaySlots::of({});
        return std::make_unique<AssignClassDialog>(std::move(inputs), *container, nullptr);
    }
    // Reason, segments and clamped length belong to a finished check, so the tests call this after
    // opening and again after a change of class or interval. Callers assert the result, because
    // reading on after a failed wait would compare stale values.
    bool ready(const AssignClassDialog& dialog)
    {
        return test::waitUntil([&] { return dialog.spanField()->state() == LessonSpanFieldModel::State::Ready; });
    }
    // An imported lesson of the WebUntis course 7/9, linked to 7a, in one period of the default grid.
    void importLesson(CalendarDay date, int period)
    {
        // The course is linked once per test, however many lessons are imported. ASSERT_TRUE works
        // here because the helper returns void; on failure it leaves the helper, not the calling
        // test.
        if (!linked) {
            ASSERT_TRUE(isWriteOk(
                test::waitFor(container->read(classCommandsProvider)->linkExternalClass(seventh.id, {7, 9}))));
            linked = true;
        }
        // The period must exist in the default grid, since the slot is dereferenced unchecked.
        const LessonSlot slot = *DaySlots::of({}).slotFor(period);
        UntisLessonEntity lesson;
        // Date and period make the id unique, as in untis-2025-10-06-4, so a second import does
        // not carry the id of the first.
        lesson.id = QStringLiteral("untis-%1-%2").arg(date.toIso()).arg(period);
        lesson.date = date;
        lesson.timeSpan = ClockSpan::tryOf(slot.start, slot.end);
        lesson.untisClassId = 7;
        lesson.untisSubjectId = 9;
        // The imported name is 7A while the linked class is 7a. The reasons expected below say 7a,
        // so they have to name the linked class and not the imported text.
        lesson.className = QStringLiteral("7A");
        lesson.subjectName = QStringLiteral("D");
        test::waitFor(UntisLessonRepositoryImpl(db, encryption).syncLessonsTransact({lesson}, {}));
    }

    bool linked = false;
};

// "Weitere Stunde anlegen" with the class that already has the lesson: nothing fits until
// another class is chosen.
TEST_F(AssignClassDialogTest, TheLessonsOwnClassGetsNoLengthAndAnotherClassAllowsSaving)
{
    // A weekly lesson from 1 September, a Monday, also falls on Monday 6 October, so the class is
    // already taken in period 3 on the opened date.
    addLesson(1, 3, 1, d("2025-09-01"), weekly());
    const SchoolClassEntity other = addClass(QStringLiteral("8b"), QStringLiteral("25/26"), QStringLiteral("Mathe"));
    auto dialog = open({seventh, other}, d("2025-10-06"), 3);
    EXPECT_EQ(dialog->title(), QStringLiteral("3. Stunde zuweisen"));
    EXPECT_EQ(dialog->classEntries(), (QStringList{"7a", "8b (Mathe)"}));
    ASSERT_TRUE(ready(*dialog));
    EXPECT_EQ(dialog->spanField()->reason(), QStringLiteral("In der 3. Stunde hat die 7a schon Unterricht."));
    // The frame is ended by hand so that a length put in place at the end of a frame is there
    // before it is read. The same step follows the change of class below.
    frames->endFrame();
    EXPECT_EQ(dialog->duration(), std::nullopt);
    EXPECT_FALSE(dialog->canSave());

    // The index counts within the classes handed to open, so 1 is the 8b. The query now asks about
    // another class, and the field has to become ready again before its answer counts.
    dialog->chooseClass(1);
    EXPECT_EQ(dialog->spanQuery().classId, other.id);
    ASSERT_TRUE(ready(*dialog));
    frames->endFrame();
    // Without a length the longest that fits: periods 3 to 8 of the default grid.
    EXPECT_EQ(dialog->duration(), 6);
    EXPECT_TRUE(dialog->canSave());
}

// A one-date lesson is checked against its own date only.
TEST_F(AssignClassDialogTest, OnceOnlyHidesTheEndAndAllowsLengthsThatCollideOnOtherDates)
{
    // The obstacle lies one week after the opened date, in the period right after it. A series
    // from 6 October meets it on 13 October and is clamped to one period, although the opened day
    // itself is free.
    addLesson(1, 4, 1, d("2025-10-13"), ScheduleRecurrence::defaults());
    auto dialog = open({seventh}, d("2025-10-06"), 3);
    ASSERT_TRUE(ready(*dialog));
    EXPECT_TRUE(dialog->showEnd());
    EXPECT_EQ(dialog->spanField()->choice().clamped, 1);
    EXPECT_EQ(dialog->spanQuery().validity.start(), d("2025-10-06"));
    EXPECT_GT(dialog->spanQuery().validity.end(), d("2025-10-13"));

    // Interval 0 shrinks the checked span to the opened day, which leaves 13 October outside it.
    dialog->chooseInterval(0);
    EXPECT_FALSE(dialog->showEnd());
    EXPECT_EQ(dialog->spanQuery().validity, DaySpan(d("2025-10-06"), d("2025-10-06")));
    ASSERT_TRUE(ready(*dialog));
    // Segment indexes start at 0 for one period, so index 3 is a length of four: periods 3 to 6,
    // across the former collision in period 4. What limits the length now is the end of the grid.
    EXPECT_TRUE(dialog->spanField()->choice().segments[3].enabled);
    EXPECT_EQ(dialog->spanField()->reason(),
              QStringLiteral("Länger geht hier nicht: Das Raster endet nach der 8. Stunde."));
}

// An own series would give way to an imported lesson of its class wherever they meet: it gets no
// length that runs into one, and the reason says so. A single lesson is shown beside it.
TEST_F(AssignClassDialogTest, ASeriesGetsNoLengthThatRunsIntoAnImportedLessonOfItsClass)
{
    importLesson(d("2025-10-06"), 4);
    importLesson(d("2025-10-13"), 4);
    auto above = open({seventh}, d("2025-10-06"), 3);
    ASSERT_TRUE(ready(*above));
    EXPECT_EQ(above->spanField()->reason(),
              QStringLiteral("Länger geht hier nicht: Ab der 4. Stunde hat die 7a schon Unterricht."));
    EXPECT_FALSE(above->spanField()->choice().segments[1].enabled);
    // The length is set past its disabled segment, so submit itself has to refuse it: the frame
    // stays without a result and nothing is stored.
    above->setDuration(2);
    const auto refusedFrame = frame();
    test::waitFor(above->submit(refusedFrame.get()));
    EXPECT_FALSE(refusedFrame->result().has_value());
    EXPECT_EQ(toast(), QStringLiteral("Überschneidet sich mit einer bestehenden Stunde dieser Klasse."));
    EXPECT_TRUE(storedLessons().isEmpty());

    // "Weitere Stunde anlegen" on the imported lesson with its class: nothing fits.
    auto on = open({seventh}, d("2025-10-06"), 4);
    ASSERT_TRUE(ready(*on));
    EXPECT_EQ(on->spanField()->reason(), QStringLiteral("In der 4. Stunde hat die 7a schon Unterricht."));
    frames->endFrame();
    EXPECT_EQ(on->duration(), std::nullopt);
    EXPECT_FALSE(on->canSave());

    // As a single lesson the same length of two, periods 3 and 4, is allowed beside the import and
    // gets stored.
    above->chooseInterval(0);
    ASSERT_TRUE(ready(*above));
    EXPECT_TRUE(above->spanField()->choice().segments[1].enabled);
    above->setDuration(2);
    const auto singleFrame = frame();
    test::waitFor(above->submit(singleFrame.get()));
    EXPECT_TRUE(singleFrame->result().has_value());
    EXPECT_EQ(lessonAt(1, 3).duration, 2);
}

TEST_F(AssignClassDialogTest, ACancelledPickerKeepsTheEndAndAPickedDateBecomesTheThirdEntry)
{
    auto dialog = open({seventh}, d("2025-10-06"), 3);
    EXPECT_EQ(dialog->endEntries(), (QStringList{"Halbjahresende", "Schuljahresende", "Datum wählen…"}));
    dialog->chooseEnd(1);
    EXPECT_EQ(dialog->end(), RecurrenceEnd::schoolYearEnd);
    // The spy is created after chooseEnd and therefore counts just the cancelled picker. The end
    // stays the same, yet endChanged must fire once, so that a view bound to endIndex reads it
    // again and leaves the picker entry.
    QSignalSpy ends(dialog.get(), &AssignClassDialog::endChanged);
    dialog->takeCustomDate(std::nullopt);
    EXPECT_EQ(dialog->end(), RecurrenceEnd::schoolYearEnd);
    EXPECT_EQ(dialog->endIndex(), 1);
    EXPECT_EQ(ends.count(), 1);
    dialog->takeCustomDate(d("2026-02-01"));
    EXPECT_EQ(dialog->end(), RecurrenceEnd::customDate);
    EXPECT_EQ(dialog->endEntries().last(), QStringLiteral("1.2.2026"));
    EXPECT_EQ(dialog->endKey(), QStringLiteral("end-RecurrenceEnd.customDate-2026-02-01"));
    // The interval was never chosen here, so the 1 is what the dialog starts with.
    EXPECT_EQ(dialog->recurrence(), (ScheduleRecurrence{1, RecurrenceEnd::customDate, d("2026-02-01")}));
}

TEST_F(AssignClassDialogTest, SavingStoresTheLessonAndACollisionNamesItself)
{
    auto dialog = open({seventh}, d("2025-10-06"), 2);
    ASSERT_TRUE(ready(*dialog));
    dialog->setDuration(2);
    const auto shownFrame = frame();
    test::waitFor(dialog->submit(shownFrame.get()));
    EXPECT_TRUE(shownFrame->result().has_value());
    const ScheduleEntity stored = lessonAt(1, 2);
    EXPECT_EQ(stored.duration, 2);
    EXPECT_EQ(stored.validity.start(), d("2025-10-06"));

    // The stored lesson covers periods 2 and 3 and repeats, so period 3 one week later collides
    // with its second half. This dialog submits without waiting for the length field, and the
    // refusal must hold all the same.
    auto again = open({seventh}, d("2025-10-13"), 3);
    again->setDuration(1);
    const auto againFrame = frame();
    test::waitFor(again->submit(againFrame.get()));
    EXPECT_FALSE(againFrame->result().has_value());
    EXPECT_EQ(toast(), QStringLiteral("Überschneidet sich mit einer bestehenden Stunde dieser Klasse."));
    EXPECT_EQ(storedLessons().size(), 1);
}

TEST_F(AssignClassDialogTest, WithoutClassesOnlyTheToastShows)
{
    showPage();
    AssignClassDialog::Inputs inputs;
    inputs.date = d("2025-10-06");
    AssignClassDialog::show(page(), *container, inputs);
    EXPECT_EQ(toast(), QStringLiteral("Keine Klassen im aktiven Schuljahr – bitte zuerst eine Klasse anlegen."));
    // Rendering comes before the search, so that a dialog opened by mistake would have had its
    // chance to appear.
    qml->render();
    EXPECT_EQ(find("dialogBody"), nullptr);
}

TEST_F(AssignClassDialogTest, KeysChooseTheRepetitionAndEscapeGivesTheFocusBackToThePage)
{
    showPage();
    // The name changes in the test's own copy, which goes straight into the inputs. The combo box
    // must show the tags as characters.
    seventh.name = QStringLiteral("<b>x</b>");
    AssignClassDialog::Inputs inputs;
    inputs.classes = {seventh};
    inputs.date = d("2025-10-06");
    inputs.period = 3;
    AssignClassDialog::show(page(), *container, inputs);
    ASSERT_NE(shown("assignClass"), nullptr);
    EXPECT_EQ(find("assignClass")->property("displayText"), QStringLiteral("<b>x</b>"));
    ASSERT_TRUE(shown("assignEnd") != nullptr);
    ASSERT_TRUE(tabTo("assignClass"));
    // Tab on to the repetition chips: "Einmalig" hides the end.
    ASSERT_TRUE(tabTo("choiceChip", QStringLiteral("Einmalig")));
    key(Qt::Key_Return);
    // The end field stays in the scene and just turns invisible, so it can still be found while
    // waiting.
    ASSERT_TRUE(test::waitUntil([&] { return !find("assignEnd")->isVisible(); }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(escapeReachesPage());
    EXPECT_TRUE(storedLessons().isEmpty());
}

// The empty subclass gives the link dialog's tests a suite name of their own.
class LinkUntisClassDialogTest : public test::TimetableDialogsTest
{
};

// B2 belongs to another school year and is missing from the entries. Ärzte sorts before b1 as in
// German, whereas by code point Ä would come after b. The lesson has no subject id, so linking
// fails at submit even though canLink is true, and the message names no subject.
TEST_F(LinkUntisClassDialogTest, ClassesInGermanOrderAndAZeroIdKeepsTheDialogOpen)
{
    addClass(QStringLiteral("Ärzte"), QStringLiteral("25/26"));
    addClass(QStringLiteral("b1"), QStringLiteral("25/26"), QStringLiteral("Bio"));
    addClass(QStringLiteral("B2"), QStringLiteral("24/25"));
    TimetableLesson lesson;
    lesson.source = LessonSource::untis;
    lesson.untisClassId = 7;
    LinkUntisClassDialog dialog(lesson, activeClasses(3), container->read(classCommandsProvider), nullptr);
    EXPECT_EQ(dialog.classEntries(), (QStringList{"7a", "Ärzte", "b1 (Bio)"}));
    EXPECT_EQ(dialog.message(), QStringLiteral("Dieser WebUntis-Kurs ist keiner deiner Klassen zugeordnet."));
    EXPECT_FALSE(dialog.canLink());
    dialog.chooseClass(1);
    EXPECT_TRUE(dialog.canLink());
    const auto shownFrame = frame();
    test::waitFor(dialog.submit(shownFrame.get()));
    EXPECT_FALSE(shownFrame->result().has_value());
    EXPECT_EQ(toast(), QStringLiteral("Speichern fehlgeschlagen."));
}

TEST_F(LinkUntisClassDialogTest, ALinkClosesTheDialogWithItsToastAndTheCourseShowsAsPlainText)
{
    showPage();
    TimetableLesson lesson;
    lesson.source = LessonSource::untis;
    lesson.subject = QStringLiteral("<img src=x>");
    lesson.untisClassId = 7;
    lesson.untisSubjectId = 9;
    ASSERT_EQ(activeClasses(1).size(), 1);
    LinkUntisClassDialog::show(page(), lesson, *container);
    ASSERT_NE(shown("linkClass"), nullptr);
    EXPECT_EQ(find("linkMessage")->property("text"),
              QStringLiteral("Der WebUntis-Kurs „<img src=x>“ ist keiner deiner Klassen zugeordnet."));
    EXPECT_EQ(find("linkMessage")->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_FALSE(find("linkConfirm")->isEnabled());
    ASSERT_TRUE(tabTo("linkClass"));
    // With no class chosen yet, one step down picks the first entry, which is what enables the
    // confirm button.
    key(Qt::Key_Down);
    ASSERT_TRUE(test::waitUntil([&] { return find("linkConfirm")->isEnabled(); }));
    ASSERT_TRUE(tabTo("linkConfirm"));
    key(Qt::Key_Space);
    ASSERT_TRUE(dialogGone());
    EXPECT_EQ(toast(), QStringLiteral("Klasse zugeordnet – Stunden hängen jetzt an ihr"));
    // The mapping is read back from the repository, so the test proves what was stored and not
    // just what the toast says.
    const QList<WebUntisMappingEntity> mappings = test::waitFor(classes->getMappingsForClass(seventh.id));
    ASSERT_EQ(mappings.size(), 1);
    EXPECT_EQ(mappings.first().untisClassId, 7);
    EXPECT_EQ(mappings.first().untisSubjectId, 9);
    EXPECT_TRUE(escapeReachesPage());
}

}  // namespace
}  // namespace sorvantik
