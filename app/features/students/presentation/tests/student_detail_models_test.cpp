/*
 * Checks the models behind a pupil's detail page: the grade chart, the history by day, and the
 * summary cards with their layout. Helpers build grades, markers and statuses of one pupil from
 * short literals, and the tests feed them to the models' factory functions without a database or a
 * view. History rows and cards are flattened into strings, so that one list comparison covers
 * content, order and omissions together. The class's grading systems and the 24/25 school year for
 * DE serve as the common setting.
 */
#include "app/features/students/presentation/models/student_chart_vm.h"
#include "app/features/students/presentation/models/student_summary_vm.h"
#include "app/features/students/presentation/providers/student_timeline_provider.h"
#include "app/features/students/presentation/stat_card_list_model.h"
#include "app/features/students/presentation/timeline_row_texts.h"
#include "app/features/students/presentation/utils/entry_type_label.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/core/student_event_registry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

CalendarDay day(const char* iso)
{
    return CalendarDay::parse(QString::fromLatin1(iso));
}

// The two systems are chosen separately because the models use them for different things: the
// chart follows the participation system, the written averages the exam system.
SchoolClassEntity classWith(const char* exam, const char* participation)
{
    SchoolClassEntity schoolClass;
    schoolClass.id = QStringLiteral("c1");
    schoolClass.name = QStringLiteral("5a");
    schoolClass.schoolYear = QStringLiteral("24/25");
    schoolClass.examGradingSystem = GradingSystemRegistry::fromId(QString::fromLatin1(exam));
    schoolClass.participationSystem = GradingSystemRegistry::fromId(QString::fromLatin1(participation));
    return schoolClass;
}

// An assessment id turns the entry into an exam grade and puts it in semester 1, whatever its
// date. Without a value the entry is a mere note, and a scale names the system the value was given
// in when that differs from the class's.
GradeEntity grade(const char* id, const char* date, std::optional<QString> value, std::optional<QString> note = {},
                  std::optional<QString> assessmentId = {}, std::optional<QString> scale = {})
{
    GradeEntity entity;
    entity.id = QString::fromLatin1(id);
    entity.studentId = QStringLiteral("s1");
    entity.date = day(date);
    if (value) {
        entity.value = Decimal::parse(*value);
    }
    entity.note = std::move(note);
    entity.assessmentId = std::move(assessmentId);
    if (entity.assessmentId) {
        entity.semester = 1;
    }
    entity.gradingSystemId = std::move(scale);
    return entity;
}

StudentEventUIModel marker(const char* id, const char* date, StudentEventType type)
{
    return StudentEventUIModel{
        StudentEventEntity{QString::fromLatin1(id), QStringLiteral("s1"), day(date), std::move(type), Instant()}};
}

// The type may be missing, which gives a status that records no absence; the minutes matter for
// lateness only.
DailyStudentStatusEntity status(const char* id, const char* date, std::optional<AbsenceType> type,
                                std::optional<double> minutes = {})
{
    return DailyStudentStatusEntity{
        QString::fromLatin1(id), QStringLiteral("s1"), day(date), std::move(type), minutes, Instant()};
}

SchoolYear year2425()
{
    return SchoolYearConfigSet::forCountry(QStringLiteral("DE")).of(QStringLiteral("24/25"));
}

// ---- The chart ------------------------------------------------------------------------------

TEST(StudentChartVm, ConvertsEachGradeFromItsOwnScaleAndMirrorsSoTheBestIsOnTop)
{
    struct Case
    {
        const char* name;
        const char* participation;
        QList<GradeEntity> grades;
        QList<QPointF> points;
        double minY;
        double maxY;
        bool wholeSteps;
    };
    // The German 2 becomes 17 - 3 x 2 = 11 points. The other way, 15 points give (17 - 15) / 3,
    // about 0.67, which is clamped to 1 and mirrored to 6. In the third case g1 is the older grade
    // though listed second, so it takes x = 0. Exam grades and the note without a value take no x
    // position, which leaves the two points at 0 and 1.
    const Case cases[] = {
        {"a German 2 under points gives 11",
         "punkte_0_15",
         {grade("g1", "2024-10-01", QStringLiteral("2"), {}, {}, QStringLiteral("noten_1_6"))},
         {QPointF(0, 11)},
         0,
         15,
         false},
        {"15 points under German grades: clamped to 1, drawn at the top",
         "noten_1_6",
         {grade("g1", "2024-10-01", QStringLiteral("15"), {}, {}, QStringLiteral("punkte_0_15"))},
         {QPointF(0, 6)},
         1,
         6,
         true},
        {"German grades mirrored, oldest first, assessment grades and empty grades left out",
         "noten_1_6",
         {grade("g2", "2024-10-08", QStringLiteral("5")), grade("g1", "2024-10-01", QStringLiteral("2")),
          grade("a1", "2024-10-02", QStringLiteral("1"), {}, QStringLiteral("exam")),
          grade("n1", "2024-10-03", std::nullopt, QStringLiteral("nur Notiz"))},
         {QPointF(0, 5), QPointF(1, 2)},
         1,
         6,
         true},
        {"symbols: the best symbol highest",
         "fuenf_stufen",
         {grade("g1", "2024-10-01", QStringLiteral("1")), grade("g2", "2024-10-02", QStringLiteral("5"))},
         {QPointF(0, 5), QPointF(1, 1)},
         1,
         5,
         true},
        {"no grade", "noten_1_6", {}, {}, 1, 6, true},
        {"only assessment grades",
         "noten_1_6",
         {grade("a1", "2024-10-02", QStringLiteral("1"), {}, QStringLiteral("exam"))},
         {},
         1,
         6,
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const StudentChartVm chart = StudentChartVm::from(test.grades, classWith("noten_1_6", test.participation));
        EXPECT_EQ(chart.points, test.points);
        // One date per point: a grade that is left out must not leave its date behind, or the
        // labels would shift against the points.
        EXPECT_EQ(chart.dates.size(), test.points.size());
        EXPECT_DOUBLE_EQ(chart.minY, test.minY);
        EXPECT_DOUBLE_EQ(chart.maxY, test.maxY);
        EXPECT_EQ(chart.wholeSteps, test.wholeSteps);
    }
}

// The labels undo the mirroring: on 1 to 6 the position 6 reads 1. Long scales are thinned, points
// to every five (four labels) and percent to every twenty (six labels).
TEST(StudentChartVm, LabelsTheLeftAxisWithTheValuesOrSymbolsAtMostSixTimes)
{
    struct Case
    {
        const char* name;
        const char* participation;
        QList<double> at;
        QStringList labels;
    };
    const Case cases[] = {
        {"German grades, the best at the top", "noten_1_6", {1, 2, 3, 4, 5, 6}, {"6", "5", "4", "3", "2", "1"}},
        {"points every five", "punkte_0_15", {0, 5, 10, 15}, {"0", "5", "10", "15"}},
        {"percent every twenty", "percent", {0, 20, 40, 60, 80, 100}, {"0", "20", "40", "60", "80", "100"}},
        {"symbols, the best at the top", "fuenf_stufen", {1, 2, 3, 4, 5}, {"--", "-", "o", "+", "++"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // No grades are passed, so the axis has to come from the class's participation system
        // alone.
        const StudentChartVm chart = StudentChartVm::from({}, classWith("noten_1_6", test.participation));
        EXPECT_EQ(chart.leftLabelValues(), test.at);
        QStringList labels;
        for (const double y : test.at) {
            labels.append(chart.leftAxisLabel(y));
        }
        EXPECT_EQ(labels, test.labels);
    }
    const StudentChartVm symbols = StudentChartVm::from({}, classWith("noten_1_6", "fuenf_stufen"));
    // The five symbols occupy the positions 1 to 5; a position outside them yields an empty label
    // and not a symbol.
    EXPECT_EQ(symbols.leftAxisLabel(0), QString()) << "below the last symbol";
    EXPECT_EQ(symbols.leftAxisLabel(6), QString()) << "above the first symbol";
}

// With six points the labels stand at 0, 2 and 4, so the newest point, at 5, has none; with five
// points the last one at 4 does.
TEST(StudentChartVm, DatesStandUnderEveryPointBelowFiveAndUnderTheEvenOnesFromFive)
{
    for (const auto& [count, positions] : {std::pair{1, QList<int>{0}}, std::pair{4, QList<int>{0, 1, 2, 3}},
                                           std::pair{5, QList<int>{0, 2, 4}}, std::pair{6, QList<int>{0, 2, 4}}}) {
        SCOPED_TRACE(count);
        QList<GradeEntity> grades;
        for (int index = 0; index < count; ++index) {
            GradeEntity entity = grade("g", "2024-10-01", QStringLiteral("2"));
            // Every grade gets its own id and a date one day later than the one before, which
            // keeps the chart's order by date the same as the loop's.
            entity.id += QString::number(index);
            entity.date = entity.date.addDays(index);
            grades.append(entity);
        }
        EXPECT_EQ(StudentChartVm::from(grades, classWith("noten_1_6", "noten_1_6")).bottomLabelPositions(), positions);
    }
}

// ---- The history ----------------------------------------------------------------------------

QStringList textsOf(const QList<TimelineDayUIModel>& days, const QList<AssessmentEntity>& assessments = {})
{
    QStringList lines;
    const GradingConfig config = classWith("noten_1_6", "noten_1_6").grading();
    for (const TimelineDayUIModel& timelineDay : days) {
        lines.append(timelineDay.date.toIso());
        for (const TimelineEntryUIModel& entry : timelineDay.entries) {
            const TimelineRowTexts row = TimelineRowTexts::of(entry, config, assessments, DecimalSeparator::comma);
            lines.append(row.key + u'|' + row.text + (row.note ? u'|' + *row.note : QString()));
        }
    }
    return lines;
}

// The inputs are deliberately unsorted and hold entries that must vanish: g3 has no value and a
// note of blanks, and s2 has no absence type, so its day, October 2, does not appear at all. A
// grade with only a note stays, with nothing after its colon.
TEST(StudentTimeline, GroupsByDayNewestFirstWithGradesThenMarkersThenAbsences)
{
    const StudentEventType& homework = StudentEventRegistry::homeworkMissing();
    AssessmentEntity test;
    test.id = QStringLiteral("exam");
    test.name = QStringLiteral("Vokabeltest");
    const QList<GradeUIModel> grades{
        GradeUIModel(grade("g1", "2024-10-01", QStringLiteral("2"))),
        GradeUIModel(grade("g2", "2024-10-08", std::nullopt, QStringLiteral("nur Notiz"))),
        GradeUIModel(grade("g3", "2024-10-08", std::nullopt, QStringLiteral("   "))),
        GradeUIModel(grade("a1", "2024-10-01", QStringLiteral("3"), {}, QStringLiteral("exam"))),
        GradeUIModel(grade("a2", "2024-10-01", QStringLiteral("4"), {}, QStringLiteral("gone"))),
    };
    const QList<StudentEventUIModel> markers{
        marker("m1", "2024-10-08", homework),
        marker("m2", "2024-10-01", StudentEventType{QStringLiteral("pencil_missing"), QString()}),
    };
    const QList<DailyStudentStatusEntity> statuses{
        status("s1", "2024-10-08", AbsenceRegistry::late(), 7.5),
        status("s2", "2024-10-02", std::nullopt),
        status("s3", "2024-10-01", AbsenceRegistry::unexcused()),
    };
    // Semester 0 means no filter: the entries of the whole school year are composed.
    const QList<TimelineDayUIModel> days = composeTimeline(grades, markers, statuses, 0, year2425());
    // The assessment list knows only "exam", so a1 shows its name, while a2 points to an
    // assessment that is not there and falls back to "Leistung". The 7.5 minutes are rounded to 8.
    EXPECT_EQ(textsOf(days, {test}), (QStringList{
                                         "2024-10-08",
                                         "grade_g2|Mitarbeit: |Notiz: nur Notiz",
                                         "event_m1|Hausaufgaben vergessen",
                                         "status_s1|Verspätet (8 Min.)",
                                         "2024-10-01",
                                         "grade_g1|Mitarbeit: 2",
                                         "grade_a1|Vokabeltest: 3",
                                         "grade_a2|Leistung: 4",
                                         "event_m2|pencil_missing",
                                         "status_s3|Fehlt (Unentschuldigt)",
                                     }));
    // Equal inputs give equal days with equal hashes; a changed entry changes both.
    const QList<TimelineDayUIModel> again = composeTimeline(grades, markers, statuses, 0, year2425());
    EXPECT_EQ(days, again);
    EXPECT_EQ(qHash(days.first()), qHash(again.first()));
    QList<DailyStudentStatusEntity> changed = statuses;
    // Changing the copy leaves statuses untouched. Only October 8 holds this entry, so the first
    // day must differ and the last must stay equal.
    changed[0].lateMinutes = 9;
    const QList<TimelineDayUIModel> other = composeTimeline(grades, markers, changed, 0, year2425());
    EXPECT_NE(days.first(), other.first());
    EXPECT_NE(qHash(days.first()), qHash(other.first()));
    EXPECT_EQ(days.last(), other.last());
}

// Ordinary grades, markers and statuses are sorted into a half-year by their date, exam grades by
// their own semester field. That is why a2, dated October 1 but set to semester 2, keeps its
// October day in the second half-year.
TEST(StudentTimeline, TheSecondHalfYearDropsTheFirstsEntriesAndTheirDays)
{
    const SchoolYear year = year2425();
    // The cases below only mean something if the two dates fall into different half-years, so the
    // test stops here if the school year is cut otherwise.
    ASSERT_EQ(year.semesterOf(day("2024-10-01")), 1);
    ASSERT_EQ(year.semesterOf(day("2025-03-03")), 2);
    GradeEntity secondExam = grade("a2", "2024-10-01", QStringLiteral("3"), {}, QStringLiteral("exam"));
    secondExam.semester = 2;
    const QList<GradeUIModel> grades{GradeUIModel(grade("g1", "2024-10-01", QStringLiteral("2"))),
                                     GradeUIModel(grade("g2", "2025-03-03", QStringLiteral("1"))),
                                     GradeUIModel(secondExam)};
    const QList<StudentEventUIModel> markers{marker("m1", "2024-10-02", StudentEventRegistry::materialMissing()),
                                             marker("m2", "2025-03-04", StudentEventRegistry::materialMissing())};
    const QList<DailyStudentStatusEntity> statuses{status("s1", "2024-10-03", AbsenceRegistry::excused()),
                                                   status("s2", "2025-03-03", AbsenceRegistry::excused())};
    EXPECT_EQ(textsOf(composeTimeline(grades, markers, statuses, 2, year)),
              (QStringList{"2025-03-04", "event_m2|Material vergessen", "2025-03-03", "grade_g2|Mitarbeit: 1",
                           "status_s2|Fehlt (Entschuldigt)", "2024-10-01", "grade_a2|Leistung: 3"}));
    // Semester 1 leaves October 1, 2 and 3, so three days. Unfiltered there are five, since g1 and
    // a2 share October 1.
    EXPECT_EQ(composeTimeline(grades, markers, statuses, 1, year).size(), 3);
    EXPECT_EQ(composeTimeline(grades, markers, statuses, 0, year).size(), 5);
}

// Minutes appear only for lateness and only above zero: 7.5 reads as 8, while 0 or none drops the
// bracket. The excused case carries 5 minutes to show that they are ignored there.
TEST(StudentTimeline, LatenessReadsAsLateNotAsAbsent)
{
    struct Case
    {
        std::optional<AbsenceType> type;
        std::optional<double> minutes;
        const char* text;
    };
    const Case cases[] = {
        {AbsenceRegistry::late(), 7.5, "Verspätet (8 Min.)"},
        {AbsenceRegistry::late(), 10, "Verspätet (10 Min.)"},
        {AbsenceRegistry::late(), 0, "Verspätet"},
        {AbsenceRegistry::late(), std::nullopt, "Verspätet"},
        {AbsenceRegistry::unexcused(), std::nullopt, "Fehlt (Unentschuldigt)"},
        {AbsenceRegistry::excused(), 5, "Fehlt (Entschuldigt)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(TimelineRowTexts::statusText(status("s", "2024-10-01", test.type, test.minutes)),
                  QString::fromUtf8(test.text));
    }
    EXPECT_EQ(translateEntryType(QStringLiteral("homework_missing")), QStringLiteral("Hausaufgaben vergessen"));
    // An unknown type comes back unchanged, which is what lets the history show a marker without a
    // label by its id.
    EXPECT_EQ(translateEntryType(QStringLiteral("unbekannt")), QStringLiteral("unbekannt"));
}

// ---- The cards ------------------------------------------------------------------------------

QStringList cardTexts(const QList<StatCard>& cards)
{
    QStringList texts;
    for (const StatCard& card : cards) {
        texts.append(card.title + u'=' + card.value + (card.secondValue ? u'|' + *card.secondValue : QString()) + u'/'
                     + StatCardListModel::toneName(card.color));
    }
    return texts;
}

// The lateness adds up to 5 + 7.5 + 10 = 22.5 minutes and is shown as 22. Rounding the sum up, or
// rounding each day first (5 + 8 + 10), would give 23 and fail. The marker on a late day counts,
// since the pupil was there.
TEST(StudentSummaryVm, CountsAbsencesLatenessAndMarkersOfDaysThePupilWasThere)
{
    const SchoolClassEntity schoolClass = classWith("noten_1_6", "noten_1_6");
    const SchoolYear year = year2425();
    const QList<DailyStudentStatusEntity> statuses{status("s1", "2024-10-01", AbsenceRegistry::late(), 5),
                                                   status("s2", "2024-10-02", AbsenceRegistry::late(), 7.5),
                                                   status("s3", "2024-10-03", AbsenceRegistry::late(), 10),
                                                   status("s4", "2024-10-04", AbsenceRegistry::unexcused())};
    const QList<StudentEventUIModel> markers{marker("m1", "2024-10-01", StudentEventRegistry::homeworkMissing()),
                                             // On the unexcused day: not counted.
                                             marker("m2", "2024-10-04", StudentEventRegistry::homeworkMissing())};
    const StudentSummaryVm summary =
        StudentSummaryVm::from({}, {}, schoolClass, GradeOverrides(), year.config, markers, statuses);
    EXPECT_EQ(cardTexts(summary.attendanceCards()),
              (QStringList{"Fehlt=1/error", "Entschuldigt=0/muted", "Verspätet=3 x|22 min/late",
                           "HA fehlend=1 x/homework", "MA fehlend=0 x/muted"}));
    // No grades were passed, so every average is a dash and not a zero, which would read as a
    // value.
    EXPECT_EQ(cardTexts(summary.averageCards(schoolClass.grading(), DecimalSeparator::comma)),
              (QStringList{"Ø Gesamt=-/primary", "Ø Schriftlich=-/primary", "Ø Mündlich=-/primary",
                           "Ø Mitarbeit=-/primary"}));

    const StudentSummaryVm empty = StudentSummaryVm::from({}, {}, schoolClass, GradeOverrides(), year.config, {}, {});
    // A count of zero takes the muted tone. The lateness card then shows a bare 0 without "x" and
    // has no second value, whereas the two marker cards keep their "x".
    EXPECT_EQ(cardTexts(empty.attendanceCards()),
              (QStringList{"Fehlt=0/muted", "Entschuldigt=0/muted", "Verspätet=0/muted", "HA fehlend=0 x/muted",
                           "MA fehlend=0 x/muted"}));
}

// The symbol "+" is step 2 of 5. Stretched onto the scale from 1 to 6 it becomes 1 + (2 - 1) x 5 /
// 4 = 2.25, shown with one decimal as 2,3; the symbol itself goes into the second value.
TEST(StudentSummaryVm, ASymbolParticipationShowsTheExamScaleAverageAndTheSymbol)
{
    const SchoolClassEntity schoolClass = classWith("noten_1_6", "fuenf_stufen");
    const QList<GradeEntity> grades{grade("g1", "2024-10-01", QStringLiteral("2")),
                                    grade("g2", "2024-10-02", QStringLiteral("2"))};
    const StudentSummaryVm summary =
        StudentSummaryVm::from(grades, {}, schoolClass, GradeOverrides(), year2425().config, {}, {});
    const QList<StatCard> cards = summary.averageCards(schoolClass.grading(), DecimalSeparator::comma);
    // Stops the test before the index 3 below could reach past the end of the list.
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[3].title, QStringLiteral("Ø Mitarbeit"));
    EXPECT_EQ(cards[3].value, QStringLiteral("2,3")) << "+ is 2.25 on the six-step scale";
    EXPECT_EQ(cards[3].secondValue, QStringLiteral("+"));
}

// In the wide layout, 1000 across, the first row holds four cards: (1000 - 3 x 12) / 4 = 241. The
// second holds five: (1000 - 4 x 12) / 5 = 190.4. On mobile, 400 across, the gap is 8: pairs are
// (400 - 8) / 2 = 196 wide, and the row of three is (400 - 2 x 8) / 3 = 128.
TEST(StatCardListModel, PlacesFourAndFiveCardsWideAndTwoTwoThreeTwoOnMobile)
{
    struct Case
    {
        bool mobile;
        int index;
        QRectF rect;
    };
    const qreal h = StatCardListModel::cardHeight;
    // On mobile the rows start at 0, h + 8, 2h + 20 and 3h + 28: the gap is 8 inside a group, but
    // 12 between the first four cards and the other five. Index 6 is the third card of its row, so
    // x = 2 x (128 + 8) = 272.
    const Case cases[] = {
        {false, 0, QRectF(0, 0, 241, h)},           {false, 3, QRectF(759, 0, 241, h)},
        {false, 4, QRectF(0, h + 12, 190.4, h)},    {false, 8, QRectF(809.6, h + 12, 190.4, h)},
        {true, 1, QRectF(204, 0, 196, h)},          {true, 2, QRectF(0, h + 8, 196, h)},
        {true, 6, QRectF(272, 2 * h + 20, 128, h)}, {true, 8, QRectF(204, 3 * h + 28, 196, h)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.index) + (test.mobile ? " mobile" : " wide"));
        const QRectF rect = StatCardListModel::cardRect(test.index, test.mobile ? 400 : 1000, test.mobile);
        // Compared with a tolerance, because widths such as 190.4 have no exact binary form.
        EXPECT_NEAR(rect.x(), test.rect.x(), 0.01);
        EXPECT_NEAR(rect.y(), test.rect.y(), 0.01);
        EXPECT_NEAR(rect.width(), test.rect.width(), 0.01);
        EXPECT_NEAR(rect.height(), test.rect.height(), 0.01);
    }
    // The total height ends at the bottom of the last row without a trailing gap: on mobile that
    // row starts at 3h + 28, which gives 4h + 28.
    EXPECT_EQ(StatCardListModel::totalHeight(false), 2 * h + 12);
    EXPECT_EQ(StatCardListModel::totalHeight(true), 4 * h + 28);
}

}  // namespace
}  // namespace sorvantik
