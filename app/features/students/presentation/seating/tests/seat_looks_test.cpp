/*
 * Tests how the data of a pupil's day turns into what a seat shows, what a screen reader says and
 * what a tap does. Plain input structs go in and a finished look, text or action comes out, so no
 * window or database is needed. Two helpers build the day's records and wrap them for the desk
 * tests, while the grid cell tests fill their inputs directly. The inputs are changed step by step
 * within a test, and a look is a snapshot that has to be computed again after each change.
 */
#include "app/features/students/presentation/seating/canvas/room_element_look.h"
#include "app/features/students/presentation/seating/grid/seat_tap_handler.h"
#include "app/features/students/presentation/seating/seat_tile_look.h"
#include "app/features/students/presentation/seating/canvas/unplaced_students_pool_model.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/student_event_registry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// A fixed date shared by all records keeps the results independent of the clock.
const CalendarDay kSeatDay = CalendarDay::of(2025, 3, 14);

// Builds a day from its parts. Without an absence the status is left untouched, so a plain present
// day is dayWith(std::nullopt).
StudentDailyData dayWith(std::optional<AbsenceType> absence, QList<StudentEventType> markers = {},
                         std::optional<QString> note = std::nullopt)
{
    StudentDailyData data;
    if (absence) {
        data.status = DailyStudentStatusEntity{QStringLiteral("s"), QStringLiteral("p"), kSeatDay, absence,
                                               std::nullopt,        Instant::epoch()};
    }
    for (const StudentEventType& type : markers) {
        // The event takes its id from its type, so listing the same marker twice would give two
        // events with one id.
        data.events.append(
            StudentEventUIModel{StudentEventEntity{type.id, QStringLiteral("p"), kSeatDay, type, Instant::epoch()}});
    }
    if (note) {
        // The note travels in a grade without a value. A case can thus have a note but no day
        // grade, as the label ending in Notiz shows.
        GradeEntity grade;
        grade.id = QStringLiteral("g");
        grade.studentId = QStringLiteral("p");
        grade.date = kSeatDay;
        grade.note = note;
        data.grades.append(grade);
    }
    return data;
}

// The day grade is present by default, so a case that expects an empty one proves that the look
// held it back.
DeskTileInputs desk(StudentDailyData data, std::optional<QString> today = QStringLiteral("2"))
{
    DeskTileInputs inputs;
    inputs.name = QStringLiteral("Anna Adler");
    inputs.todayText = std::move(today);
    inputs.day = std::move(data);
    return inputs;
}

TEST(StudentDeskLookTest, StyleDimmingBadgesAndSpokenLabelOfADay)
{
    const StudentEventType& homework = StudentEventRegistry::homeworkMissing();
    const StudentEventType& material = StudentEventRegistry::materialMissing();
    // There is no column for the material flag; it is checked through the spoken label and through
    // the rule in the loop that it never appears beside an absence letter.
    struct Case
    {
        const char* name;
        DeskTileInputs inputs;
        int style;
        double opacity;
        QString dayGrade;
        QString letter;
        bool late;
        bool homework;
        QString label;
    };
    // Edit mode is about arranging desks, so the absence letter, the dimming and the markers all
    // have to vanish although the day still holds them.
    DeskTileInputs excusedEdit = desk(dayWith(AbsenceRegistry::excused(), {homework, material}));
    excusedEdit.editMode = true;
    // The checklist focus lifts only the dimming; the letter and the spoken absence stay.
    DeskTileInputs excusedChecklist = desk(dayWith(AbsenceRegistry::excused(), {homework}));
    excusedChecklist.focusMode = SeatingFocusMode::customCheckbox;
    DeskTileInputs ticked = desk(dayWith(std::nullopt));
    ticked.focusMode = SeatingFocusMode::customCheckbox;
    ticked.ticked = true;
    // Copied while ticked is still set, so this case differs from the one before in its focus mode
    // alone.
    DeskTileInputs tickedStandard = ticked;
    tickedStandard.focusMode = SeatingFocusMode::standard;
    // Keeps both the tick and the checklist focus, so two styles compete and the collision has to
    // win.
    DeskTileInputs collidingTicked = ticked;
    collidingTicked.lifted = true;
    collidingTicked.colliding = true;
    collidingTicked.editMode = true;
    // The tick is still set here, but in the standard focus it does not count, which leaves the
    // plain placed style.
    DeskTileInputs liftedFree = collidingTicked;
    liftedFree.colliding = false;
    liftedFree.focusMode = SeatingFocusMode::standard;
    // An absence, a marker, a note and a day grade are all given, so the bare name in the label
    // shows that a pool tile drops each of them.
    DeskTileInputs pool = desk(dayWith(AbsenceRegistry::unexcused(), {homework}, QStringLiteral("n")));
    pool.placed = false;
    pool.editMode = true;

    // An absence hides more than it adds: the first case has a grade of 2 and two markers, yet
    // only the letter E, an opacity of 0.4 and the word Fehlt remain. Being late does not count as
    // such an absence, so that tile keeps full opacity, its grade and its homework marker, and
    // gets a flag instead of a letter. Labels run in a fixed order: name, day grade, absence or
    // lateness, markers, note.
    const QList<Case> cases = {
        {"excused in view mode", desk(dayWith(AbsenceRegistry::excused(), {homework, material})), DeskStyle::placed,
         0.4, QString(), QStringLiteral("E"), false, false, QStringLiteral("Anna Adler, Fehlt")},
        {"excused in edit mode", excusedEdit, DeskStyle::placed, 1, QString(), QString(), false, false,
         QStringLiteral("Anna Adler")},
        {"excused in the checklist focus", excusedChecklist, DeskStyle::placed, 1, QString(), QStringLiteral("E"),
         false, false, QStringLiteral("Anna Adler, Fehlt")},
        {"late keeps the day grade", desk(dayWith(AbsenceRegistry::late(), {homework})), DeskStyle::placed, 1,
         QStringLiteral("2"), QString(), true, true,
         QStringLiteral("Anna Adler, Tagesnote 2, Verspätet, Hausaufgaben-Eintrag")},
        {"missing material and a note", desk(dayWith(std::nullopt, {material}, QStringLiteral("gut")), std::nullopt),
         DeskStyle::placed, 1, QString(), QString(), false, false,
         QStringLiteral("Anna Adler, Material vergessen, Notiz")},
        {"ticked in the checklist focus", ticked, DeskStyle::ticked, 1, QStringLiteral("2"), QString(), false, false,
         QStringLiteral("Anna Adler, Tagesnote 2")},
        {"a tick outside the checklist focus", tickedStandard, DeskStyle::placed, 1, QStringLiteral("2"), QString(),
         false, false, QStringLiteral("Anna Adler, Tagesnote 2")},
        {"lifted and colliding wins over ticked", collidingTicked, DeskStyle::collision, 1, QString(), QString(), false,
         false, QStringLiteral("Anna Adler")},
        {"lifted without collision", liftedFree, DeskStyle::placed, 1, QString(), QString(), false, false,
         QStringLiteral("Anna Adler")},
        {"pool tile shows no day", pool, DeskStyle::pool, 1, QString(), QString(), false, false,
         QStringLiteral("Anna Adler")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeatTileLook look = studentDeskLook(c.inputs);
        EXPECT_EQ(look.style, c.style);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity);
        EXPECT_EQ(look.dayGrade, c.dayGrade);
        EXPECT_EQ(look.absenceLetter, c.letter);
        EXPECT_EQ(look.late, c.late);
        EXPECT_EQ(look.homework, c.homework);
        EXPECT_FALSE(look.material && !c.letter.isEmpty());
        EXPECT_EQ(look.accessibleLabel, c.label);
    }
}

TEST(StudentDeskLookTest, MetricChipShadowAndRemoveButton)
{
    DeskTileInputs inputs = desk(dayWith(std::nullopt));
    inputs.metric = DeskLabel{QStringLiteral("2,3"), QStringLiteral("++")};
    // Having a figure is not enough; a metric must also be chosen, and the next steps show that a
    // chosen metric without a figure gives no chip either.
    EXPECT_FALSE(studentDeskLook(inputs).showsMetric) << "the metric none shows no chip";
    inputs.metricShown = SeatMetric::avgParticipation;
    SeatTileLook look = studentDeskLook(inputs);
    EXPECT_TRUE(look.showsMetric);
    EXPECT_EQ(look.metricGrade, QStringLiteral("2,3"));
    EXPECT_EQ(look.metricSymbol, QStringLiteral("++"));
    inputs.metric.reset();
    EXPECT_FALSE(studentDeskLook(inputs).showsMetric);

    // This look was computed before the figure was removed, with interacting still at its default,
    // so it serves as the resting state for the comparison below.
    EXPECT_TRUE(look.shadow);
    inputs.interacting = true;
    EXPECT_FALSE(studentDeskLook(inputs).shadow);

    inputs.canRemove = true;
    EXPECT_FALSE(studentDeskLook(inputs).showsRemove) << "only in edit mode";
    inputs.editMode = true;
    // The interacting flag is still set from above, so the button depends on permission and edit
    // mode but not on the seat being at rest.
    EXPECT_TRUE(studentDeskLook(inputs).showsRemove);
}

TEST(SeatGridCellLookTest, DimmingTicksFiguresAndSpokenLabel)
{
    // The grid cell follows the desk in dimming and in hiding the grade and the markers of an
    // absent pupil. The name is passed in ready-made, so its comma belongs to the text and is no
    // separator of the label.
    SeatCellInputs absent;
    absent.name = QStringLiteral("Adler, Anna");
    absent.todayText = QStringLiteral("1-");
    absent.day = dayWith(AbsenceRegistry::unexcused(), {StudentEventRegistry::materialMissing()});
    SeatTileLook look = seatGridCellLook(absent);
    EXPECT_DOUBLE_EQ(look.opacity, 0.4);
    EXPECT_EQ(look.dayGrade, QString());
    EXPECT_EQ(look.absenceLetter, QStringLiteral("U"));
    EXPECT_FALSE(look.material);
    EXPECT_EQ(look.accessibleLabel, QStringLiteral("Adler, Anna, Fehlt"));

    absent.focusMode = SeatingFocusMode::customCheckbox;
    absent.ticked = true;
    look = seatGridCellLook(absent);
    EXPECT_DOUBLE_EQ(look.opacity, 1);
    EXPECT_EQ(look.style, DeskStyle::ticked);
    // Unlike a desk, whose label leaves the tick out, a grid cell speaks it as a last part.
    EXPECT_EQ(look.accessibleLabel, QStringLiteral("Adler, Anna, Fehlt, abgehakt"));

    SeatCellInputs present;
    present.name = QStringLiteral("Adler, Anna");
    present.todayText = QStringLiteral("2");
    present.metric = DeskLabel{QStringLiteral("2,3"), QStringLiteral("++")};
    present.day = dayWith(std::nullopt, {StudentEventRegistry::materialMissing()});
    present.ticked = true;
    look = seatGridCellLook(present);
    EXPECT_FALSE(look.ticked) << "a tick counts only in the checklist focus";
    // The average follows the day grade, and a bar separates its symbol. Without a symbol, as in
    // the next check, the bar has to go as well.
    EXPECT_EQ(look.accessibleLabel,
              QStringLiteral("Adler, Anna, Tagesnote 2, Durchschnitt 2,3 | ++, Material vergessen"));
    present.metric = DeskLabel{QStringLiteral("2,3"), std::nullopt};
    EXPECT_EQ(seatGridCellLook(present).accessibleLabel,
              QStringLiteral("Adler, Anna, Tagesnote 2, Durchschnitt 2,3, Material vergessen"));
}

// The text comes from the grade of the day that belongs to no assessment. When there is none, or
// it has no value, the result is std::nullopt and not an empty string.
TEST(TodayParticipationTextTest, OnlyTheDaysOwnGradeWithAValue)
{
    const GradingSystemPtr scale = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    const GradingConfig grading{scale, scale, WeightSplit(50), WeightSplit(50), WeightSplit(50)};
    GradeEntity daily;
    daily.id = QStringLiteral("d");
    daily.date = kSeatDay;
    daily.value = Decimal::parse(u"2.35");
    // The copies are taken from a complete daily grade, so each differs from it only in the fields
    // set afterwards: the assessment in its id, link and value, the note-only grade in its missing
    // value.
    GradeEntity assessment = daily;
    assessment.id = QStringLiteral("a");
    assessment.assessmentId = QStringLiteral("klassenarbeit");
    assessment.value = Decimal(1);
    GradeEntity noteOnly = daily;
    noteOnly.value.reset();

    // The assessment stands first and has the value 1, so taking the first grade would give 1 and
    // averaging both 1.675. Only skipping it gives 2,35.
    EXPECT_EQ(todayParticipationText({assessment, daily}, grading, DecimalSeparator::comma), QStringLiteral("2,35"));
    EXPECT_EQ(todayParticipationText({daily}, grading, DecimalSeparator::point), QStringLiteral("2.35"));
    EXPECT_EQ(todayParticipationText({assessment}, grading, DecimalSeparator::comma), std::nullopt);
    EXPECT_EQ(todayParticipationText({noteOnly}, grading, DecimalSeparator::comma), std::nullopt);
    EXPECT_EQ(todayParticipationText({}, grading, DecimalSeparator::comma), std::nullopt);
}

TEST(SeatTapActionTest, EditModeFocusAndColumnDecideTheTap)
{
    struct Case
    {
        const char* name;
        bool edit;
        SeatingFocusMode focus;
        std::optional<QString> column;
        SeatTapAction action;
    };
    // Edit mode is decided first and blocks even a tap that has a checklist column. After that the
    // focus decides, and the checklist also needs a chosen column, as there would be nothing to
    // tick without one.
    const QList<Case> cases = {
        {"edit mode", true, SeatingFocusMode::standard, std::nullopt, SeatTapAction::nothing},
        {"edit mode in the checklist focus", true, SeatingFocusMode::customCheckbox, QStringLiteral("c"),
         SeatTapAction::nothing},
        {"standard focus", false, SeatingFocusMode::standard, std::nullopt, SeatTapAction::openDailyEntry},
        {"checklist focus with a column", false, SeatingFocusMode::customCheckbox, QStringLiteral("c"),
         SeatTapAction::toggleTick},
        {"checklist focus without a column", false, SeatingFocusMode::customCheckbox, std::nullopt,
         SeatTapAction::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case, so only the three fields set here can influence the action.
        SeatingPlanState state;
        state.isEditMode = c.edit;
        state.focusMode = c.focus;
        state.selectedCustomColumn = c.column;
        EXPECT_EQ(seatTapAction(state), c.action);
    }
}

TEST(UnplacedStudentsPoolTest, PlacedSomeTextAndKindLabels)
{
    // The first number counts the placed pupils, the second those left over. The two calls swap
    // which number is 1, and the wording stays the same for one and for several.
    EXPECT_EQ(UnplacedStudentsPoolModel::placedSomeText(1, 2),
              QStringLiteral("1 platziert, für 2 war kein Platz mehr – Raum vergrößern (Ansicht anpassen) oder "
                             "Tische verschieben."));
    EXPECT_EQ(UnplacedStudentsPoolModel::placedSomeText(12, 1),
              QStringLiteral("12 platziert, für 1 war kein Platz mehr – Raum vergrößern (Ansicht anpassen) oder "
                             "Tische verschieben."));
    const QStringList labels{roomElementLabel(QStringLiteral("desk")), roomElementLabel(QStringLiteral("board")),
                             roomElementLabel(QStringLiteral("door")), roomElementLabel(QStringLiteral("window")),
                             roomElementLabel(QStringLiteral("sofa"))};
    // An unknown kind such as sofa falls back to the label of the teacher's desk. QString reads
    // these literals as UTF-8, which the umlaut in the third one relies on.
    EXPECT_EQ(labels, (QStringList{"Lehrerpult", "Tafel", "Tür", "Fenster", "Lehrerpult"}));
}

}  // namespace
}  // namespace sorvantik
