/*
 * Runs the full export against a session with a database and checks what it collects, packs and
 * refuses. The first test writes rows through commands and repositories, calls collectData() and
 * compares the result with separate reads of the same rows. The second opens the archive from
 * buildAll() and checks its names, and the third breaks a class and follows the failed build into
 * delivery. Calls that answer later go through waitFor(), so each write is finished before the
 * next step relies on it. Session, classes and repositories such as checklists come from the base
 * fixture.
 */
#include "app/core/providers/holidays/holiday_repository_impl.h"
#include "app/core/school_year/school_year_repository_impl.h"
#include "app/core/settings/settings_repository_impl.h"
#include "app/core/timetable/schedule_repository_impl.h"
#include "app/core/timetable/timegrid_repository_impl.h"
#include "app/features/export/export_providers.h"
#include "app/features/export/tests/export_session_fixture.h"
#include "app/features/export/tests/zip_entries.h"
#include "app/features/grades/providers.h"
#include "packages/class_register/grades/assessment_commands.h"
#include "packages/class_register/grades/grade_commands.h"
#include "packages/class_register/grades/ports/i_assessment_queries.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

class FullExportServiceTest : public test::ExportSessionTest
{
protected:
    // Reads the service from the session, so it works with what the session provides and not with
    // parts built by hand.
    std::shared_ptr<FullExportService> service() { return session->read(fullExportServiceProvider); }
};

// The expected values come from the repositories and queries themselves, so most checks hold
// without spelling out generated ids and times.
TEST_F(FullExportServiceTest, CollectingReadsEachClassAndTheAccountAsTheirOwnReadsDo)
{
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Zorn"), XyPos(40, 60));
    addStudent(classA, QStringLiteral("Bert"), QStringLiteral("Adler"));
    addStudent(classB, QStringLiteral("Cleo"), QStringLiteral("Anders"));
    ASSERT_TRUE(
        isWriteOk(sorvantik::test::waitFor(session->read(assessmentCommandsProvider)
                                               ->addAssessment(classA, QStringLiteral("KA 1"), AssessmentType::written,
                                                               1, CalendarDay::of(2024, 10, 1), 1.5))));
    // Reads the assessment back to learn its id, which the grade below needs.
    const QList<AssessmentEntity> assessments =
        sorvantik::test::waitFor(session->read(assessmentQueriesProvider)->getAssessmentsForClass(classA));
    // Guards the access to index 0 that follows.
    ASSERT_EQ(assessments.size(), 1);
    ASSERT_TRUE(isWriteOk(sorvantik::test::waitFor(
        session->read(gradeCommandsProvider)
            ->saveAssessmentGrade(assessments[0].id, std::nullopt, anna, Decimal::parse(u"2.25")))));
    sorvantik::test::waitFor(checklists->create(classA, QStringLiteral("Geld")));
    sorvantik::test::waitFor(checklists->create(classA, QStringLiteral("Ausflug")));
    const QList<ChecklistEntity> lists = sorvantik::test::waitFor(checklists->getForClass(classA));
    ASSERT_EQ(lists.size(), 2);
    // Ticks one pupil on one list; the other pupil and the other list stay without a state.
    sorvantik::test::waitFor(checklists->toggle(lists[0].id, anna, true));

    // Built over the same db and encryption as the session, as are the repositories below, so the
    // service finds the rows they write.
    auto schedules = std::make_shared<ScheduleRepositoryImpl>(db, encryption);
    ScheduleEntity lesson;
    lesson.dayOfWeek = 2;
    lesson.period = 3;
    lesson.duration = 2;
    lesson.validity = DaySpan(CalendarDay::of(2024, 8, 1), CalendarDay::of(2025, 7, 31));
    // The callback gets the lessons stored so far, ignores them and returns the new one in the
    // first of three lists. It holds lesson by reference, which works because waitFor() ends the
    // call while lesson is still alive.
    sorvantik::test::waitFor(schedules->changeClassSchedules(classB, [&](const QList<ScheduleEntity>&) {
        return ScheduleChanges{{lesson}, {}, {}};
    }));
    SettingsRepositoryImpl settings(db, encryption);
    // Has to be stored before collecting, since data.country is later expected to be AT as well.
    sorvantik::test::waitFor(settings.saveSetting(QStringLiteral("country"), QStringLiteral("AT")));
    sorvantik::test::waitFor(settings.saveSetting(QStringLiteral("timegrid_owned"), QStringLiteral("true")));
    SchoolYearRepositoryImpl years(db, encryption);
    sorvantik::test::waitFor(years.upsert(QStringLiteral("24/25"),
                                          SchoolYearConfig::defaultFor(QStringLiteral("24/25"), QStringLiteral("AT"))));
    HolidayRepositoryImpl holidays(db, encryption, QStringLiteral("AT"), QString());
    sorvantik::test::waitFor(holidays.addHoliday(QStringLiteral("Projektwoche"),
                                                 DaySpan(CalendarDay::of(2025, 2, 3), CalendarDay::of(2025, 2, 7)),
                                                 QStringLiteral("24/25")));
    TimegridRepositoryImpl grid(db, encryption);
    sorvantik::test::waitFor(grid.saveTimegrid(
        makeTimegridUnitList({TimegridUnitEntity{1, ClockTime::fromMinutes(480), ClockTime::fromMinutes(525), {}},
                              TimegridUnitEntity{2, ClockTime::fromMinutes(530), ClockTime::fromMinutes(575), {}}})));

    // Collected once, after the last write; the reads that follow change nothing and can be
    // compared with it.
    const FullExportData data = sorvantik::test::waitFor(service()->collectData());

    const QList<SchoolClassEntity> stored = sorvantik::test::waitFor(classes->getClasses());
    // Must hold before the loop, which uses the same index for both lists. It also means that the
    // classes are expected in the order of getClasses().
    ASSERT_EQ(data.classes.size(), stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const ClassExportBundle& bundle = data.classes[i];
        const QString id = stored[i].id;
        SCOPED_TRACE(stored[i].name.toStdString());
        EXPECT_EQ(bundle.schoolClass, stored[i]);
        // Pupils are compared by number and by class, not row by row as most lists below are. The
        // inner loop makes sure that no pupil of the other class slipped in.
        EXPECT_EQ(bundle.lists.students.size(), sorvantik::test::waitFor(students->getStudentsForClass(id)).size());
        for (const StudentEntity& student : bundle.lists.students) {
            EXPECT_EQ(student.classId, id);
        }
        EXPECT_EQ(bundle.lists.assessments,
                  sorvantik::test::waitFor(session->read(assessmentQueriesProvider)->getAssessmentsForClass(id)));
        EXPECT_EQ(bundle.checklists, sorvantik::test::waitFor(checklists->getForClass(id)));
        EXPECT_EQ(bundle.checklistStates, sorvantik::test::waitFor(checklists->getStatesForClass(id)));
        EXPECT_EQ(bundle.roomElements, sorvantik::test::waitFor(elements->getElementsForClass(id)));
        EXPECT_EQ(bundle.schedules, sorvantik::test::waitFor(schedules->getSchedulesForClass(id)));
    }
    // Does not assume which class comes first: if stored[0] is not classA, index 1 is taken. This
    // counts on classA being one of the first two classes.
    const ClassExportBundle& fiveA = data.classes[stored[0].id == classA ? 0 : 1];
    ASSERT_EQ(fiveA.lists.grades.size(), 1);
    EXPECT_EQ(fiveA.lists.grades[0].studentId, anna);
    EXPECT_EQ(fiveA.lists.grades[0].value, Decimal::parse(u"2.25"));
    // One tick gives one state. Bert and the second checklist add no unticked ones.
    EXPECT_EQ(fiveA.checklistStates.size(), 1);

    EXPECT_EQ(data.settings, sorvantik::test::waitFor(settings.getSettings()));
    EXPECT_EQ(data.country, QStringLiteral("AT"));
    EXPECT_EQ(data.bounds, sorvantik::test::waitFor(years.getAll()));
    EXPECT_EQ(data.holidays, sorvantik::test::waitFor(holidays.getAllUserHolidays()));
    ASSERT_EQ(data.timegrid.size(), 2);
    // 530 minutes are 08:50, the start of the second unit, so the units are expected in ascending
    // order.
    EXPECT_EQ(data.timegrid[1].start, ClockTime::fromMinutes(530));
    // A QDateTime made from a date and a time alone means local time, so the expected moment moves
    // with the time zone of the machine.
    EXPECT_EQ(data.exportedAt, Instant::fromDateTime(QDateTime(QDate(2026, 9, 30), QTime(7, 45, 12))));
}

// Pupils are added to one class only, yet a workbook is expected for both. The 0745 in the file
// name is the hour and minute of the export time, 07:45:12, without the seconds.
TEST_F(FullExportServiceTest, TheArchiveIsNamedByTheStampAndTheChosenYears)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Zorn"));
    struct Case
    {
        const char* name;
        std::optional<QSet<QString>> years;
        QString fileName;
        QStringList entries;
    };
    // A year without classes is no failure: the archive still holds the data file and the README,
    // just no workbooks.
    const Case cases[] = {
        {"everything",
         std::nullopt,
         QStringLiteral("Sorvantik_Export_2026-09-30_0745.zip"),
         {QStringLiteral("24_25/Noten_5a.xlsx"), QStringLiteral("24_25/Noten_6b.xlsx"), QStringLiteral("daten.json"),
          QStringLiteral("README.txt")}},
        {"another year",
         QSet<QString>{QStringLiteral("23/24")},
         QStringLiteral("Sorvantik_Export_23_24_2026-09-30_0745.zip"),
         {QStringLiteral("daten.json"), QStringLiteral("README.txt")}},
    };
    for (const Case& c : cases) {
        const ExportBuild build = sorvantik::test::waitFor(service()->buildAll(DecimalSeparator::comma, c.years));
        const ExportArtifact* artifact = artifactOf(build);
        // Stops before the pointer is used, as a build without an artifact gives none.
        ASSERT_NE(artifact, nullptr) << c.name;
        EXPECT_EQ(artifact->fileName, c.fileName) << c.name;
        EXPECT_EQ(artifact->mimeType, QStringLiteral("application/zip")) << c.name;
        EXPECT_EQ(artifact->subject, QStringLiteral("Sorvantik Export")) << c.name;
        // Compares lists and not sets, so the order inside the archive counts too: workbooks
        // first, then daten.json, then README.txt.
        EXPECT_EQ(test::namesOf(test::entriesOf(artifact->bytes)), c.entries) << c.name;
    }
}

// One broken class is enough to fail the whole build; there must be no archive that silently
// leaves the class out.
TEST_F(FullExportServiceTest, AFailingClassGivesAFailedBuildThatIsLoggedAndNeverDelivered)
{
    addStudent(classB, QStringLiteral("Cleo"), QStringLiteral("Anders"));
    // Written straight to the table. The label 2024 lacks the form with a slash, such as 24/25,
    // that the other labels have.
    sorvantik::test::waitFor(db->update(QStringLiteral("UPDATE school_classes SET school_year = ? WHERE id = ?"),
                                        {QStringLiteral("2024"), classB}));
    // Has to exist before buildAll() runs, or the report of the failure would not be captured.
    test::LogCapture capture;
    const ExportBuild build = sorvantik::test::waitFor(service()->buildAll(DecimalSeparator::comma));
    // No years are passed, so the broken class cannot be filtered out.
    EXPECT_EQ(build, ExportBuild(ExportBuildFailed{}));
    EXPECT_GE(capture.reporter->reports.size(), 1u);
#ifndef NDEBUG
    // The text of the message is looked for in debug builds only; the report above is required in
    // every build.
    EXPECT_TRUE(logged(QStringLiteral("Vollexport fehlgeschlagen")));
#endif
    // The delivery would answer done if it were asked. A result of failed together with an empty
    // delivered list therefore shows that the export service stopped the build before handing it
    // on.
    delivery->answer = DeliveryResult::done;
    EXPECT_EQ(sorvantik::test::waitFor(session->read(exportServiceProvider)->deliver(build, ShareAnchor{})),
              DeliveryResult::failed);
    EXPECT_TRUE(delivery->delivered.isEmpty());
}

}  // namespace
}  // namespace sorvantik
