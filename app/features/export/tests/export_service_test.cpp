/*
 * Runs the export service end to end: pupils, grades and daily entries are written through the
 * session's commands, the service builds a workbook or PDF from the stored data, and the bytes are
 * read back and compared cell by cell or as text. Failing builds are provoked with a bad label, a
 * writer without bytes and a missing font. Delivery goes to the fixture's fake, whose answer is
 * set before the call and whose record of deliveries is inspected afterwards.
 */
#include "app/core/school_year/providers.h"
#include "app/features/export/class_export_reader.h"
#include "app/features/export/export_providers.h"
#include "app/features/export/tests/export_session_fixture.h"
#include "app/features/export/tests/xlsx_reader.h"
#include "app/features/grades/providers.h"
#include "app/features/students/providers.h"
#include "packages/class_register/grades/assessment_commands.h"
#include "packages/class_register/grades/daily_entry_commands.h"
#include "packages/class_register/grades/grade_commands.h"
#include "packages/class_register/grades/ports/i_assessment_queries.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/student_event_registry.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/wait_for.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Class 5a (24/25, grades 1–6, participation in five symbols) in the export session.
class ExportServiceTest : public test::ExportSessionTest
{
protected:
    // The base set-up has to come first, because it creates the session over the test database.
    // The class is read before a test adds its pupils, so pupils found in an export come from the
    // service's own reading.
    void SetUp() override
    {
        ExportSessionTest::SetUp();
        schoolClass = sorvantik::test::waitFor(classes->getClass(classA));
    }

    std::shared_ptr<ExportService> service() { return session->read(exportServiceProvider); }
    // The same service with other fonts or another workbook writer.
    std::shared_ptr<ExportService> serviceWith(ChecklistFonts fonts, ExportService::WorkbookEncoder encoder)
    {
        // Reads through the same database, key and session queries as the normal service, so a
        // different result comes from the replaced fonts or encoder.
        ExportService::Sources sources{std::make_shared<ClassExportReader>(db, encryption, nullptr),
                                       session->read(studentQueriesProvider),
                                       session->read(schoolYearBoundsQueriesProvider)};
        // The fixed time is the minute of the session clock, and the delivery fake is the shared
        // one, so its record covers both services.
        return std::make_shared<ExportService>(
            sources, delivery, Terminology::forCountry(QStringLiteral("DE")),
            [] { return QDateTime(QDate(2026, 9, 30), QTime(7, 45)); }, std::move(fonts), std::move(encoder));
    }

    SchoolClassEntity schoolClass;
};

TEST_F(ExportServiceTest, TheWorkbookComesFromTheClassesStoredData)
{
    // Added in reverse surname order: if the export kept the order of insertion, Zorn would land
    // in row 3 and the checks of A3 and A4 would fail.
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Zorn"));
    const QString bert = addStudent(classA, QStringLiteral("Bert"), QStringLiteral("Adler"));
    // A pupil of the other class, who must not show up; the check that A5 is absent covers her.
    addStudent(classB, QStringLiteral("Cleo"), QStringLiteral("Anders"));
    ASSERT_TRUE(
        isWriteOk(sorvantik::test::waitFor(session->read(assessmentCommandsProvider)
                                               ->addAssessment(classA, QStringLiteral("KA 1"), AssessmentType::written,
                                                               1, CalendarDay::of(2024, 10, 1), 1.0))));
    // The grade needs the assessment's id, which is looked up here after the write. The size check
    // guards the access to the first element.
    const QList<AssessmentEntity> assessments =
        sorvantik::test::waitFor(session->read(assessmentQueriesProvider)->getAssessmentsForClass(classA));
    ASSERT_EQ(assessments.size(), 1);
    ASSERT_TRUE(isWriteOk(sorvantik::test::waitFor(
        session->read(gradeCommandsProvider)->saveAssessmentGrade(assessments[0].id, std::nullopt, bert, Decimal(2)))));
    const auto days = session->read(dailyEntryCommandsProvider);
    // 7.5 minutes are stored on purpose: the day cell and the tally must both show 8, so rounding
    // is checked in two places.
    ASSERT_TRUE(isWriteOk(sorvantik::test::waitFor(
        days->setAbsence(anna, CalendarDay::of(2024, 9, 3), AbsenceRegistry::late(), true, 7.5))));

    ASSERT_TRUE(isWriteOk(sorvantik::test::waitFor(
        days->toggleMarker(CalendarDay::of(2024, 9, 4), StudentEventRegistry::homeworkMissing(), bert))));

    // Period 0 is the whole year and gives "Gesamt" in the file name; period 2, used further down,
    // gives "HJ2".
    const ExportBuild build =
        sorvantik::test::waitFor(service()->buildGradesSpreadsheet(schoolClass, 0, DecimalSeparator::comma));
    const ExportArtifact* artifact = artifactOf(build);
    ASSERT_NE(artifact, nullptr);
    EXPECT_EQ(artifact->fileName, QStringLiteral("Noten_5a_Gesamt_2026-09-30_0745.xlsx"));
    EXPECT_EQ(artifact->mimeType, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    EXPECT_EQ(artifact->subject, QStringLiteral("Notenübersicht für die Klasse 5a"));
    // The bytes are parsed again instead of being compared with a stored file, so the checks
    // depend on cell contents and not on how the package is written.
    const test::ReadWorkbook read = test::readWorkbook(artifact->bytes);
    ASSERT_TRUE(read.error.isEmpty());
    EXPECT_EQ(read.sheetName, QStringLiteral("5a"));
    EXPECT_EQ(read.cells.value(QStringLiteral("A1")).text, QStringLiteral("Klasse 5a – Gesamtjahr"));
    EXPECT_EQ(read.cells.value(QStringLiteral("E2")).text, QStringLiteral("KA 1"));
    EXPECT_EQ(read.cells.value(QStringLiteral("A3")).text, QStringLiteral("Adler, Bert"));
    EXPECT_EQ(read.cells.value(QStringLiteral("E3")).text, QStringLiteral("2"));
    EXPECT_EQ(read.cells.value(QStringLiteral("A4")).text, QStringLiteral("Zorn, Anna"));
    // Anna got no grade for KA 1; an assessment column shows "-" for that, unlike a day column,
    // which stays empty.
    EXPECT_EQ(read.cells.value(QStringLiteral("E4")).text, QStringLiteral("-"));
    // The day column of Anna's lateness, after the six tallies.
    EXPECT_EQ(read.cells.value(QStringLiteral("M2")).text, QStringLiteral("3.9."));
    EXPECT_EQ(read.cells.value(QStringLiteral("M4")).text, QStringLiteral("V (8 Min.)"));
    // With one assessment in column E, the six tallies fill G to L and the days start at M. J is
    // the fourth tally, the minutes late, and has to be a numeric cell so that a spreadsheet can
    // calculate with it.
    EXPECT_EQ(read.cells.value(QStringLiteral("J4")).text, QStringLiteral("8"));
    EXPECT_TRUE(read.cells.value(QStringLiteral("J4")).number);
    // The fifth tally counts Bert's one missing homework, the same entry that appears as "HA" in
    // N3.
    EXPECT_EQ(read.cells.value(QStringLiteral("K3")).text, QStringLiteral("1"));
    EXPECT_EQ(read.cells.value(QStringLiteral("N2")).text, QStringLiteral("4.9."));
    EXPECT_EQ(read.cells.value(QStringLiteral("N3")).text, QStringLiteral("HA"));
    EXPECT_FALSE(read.cells.contains(QStringLiteral("A5")));

    // The assessment is dated 1 October 2024, outside the second half-year, so Bert's 2 must be
    // gone from E3.
    const ExportBuild half =
        sorvantik::test::waitFor(service()->buildGradesSpreadsheet(schoolClass, 2, DecimalSeparator::comma));
    ASSERT_NE(artifactOf(half), nullptr);
    EXPECT_EQ(artifactOf(half)->fileName, QStringLiteral("Noten_5a_HJ2_2026-09-30_0745.xlsx"));
    EXPECT_EQ(test::readWorkbook(artifactOf(half)->bytes).cells.value(QStringLiteral("E3")).text, QStringLiteral("-"));
}

// The participation scale "++ … --" has "-" as a grade: a day without any entry stays empty, so
// that Bert's "-" is not read as nothing.
TEST_F(ExportServiceTest, ADayCellWithoutEntryStaysEmptyBesideTheParticipationGradeDash)
{
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Zorn"));
    const QString bert = addStudent(classA, QStringLiteral("Bert"), QStringLiteral("Adler"));
    std::optional<Decimal> dash;
    // The command takes the numeric value of a grade, not its label, so the value behind "-" is
    // looked up in the class's own scale. Without such an option the assertion below stops the
    // test before the value is used.
    for (const GradeOption& option : schoolClass.participationSystem->options()) {
        if (option.label == QStringLiteral("-")) {
            dash = option.value;
        }
    }
    ASSERT_TRUE(dash);
    const auto days = session->read(dailyEntryCommandsProvider);
    ASSERT_TRUE(isWriteOk(
        sorvantik::test::waitFor(days->saveParticipation(CalendarDay::of(2024, 9, 3), std::nullopt, bert, *dash))));
    // A note without a value still creates the column for 4 September, which makes it possible to
    // check that Anna's cell in that column is empty.
    ASSERT_TRUE(isWriteOk(sorvantik::test::waitFor(
        days->saveParticipation(CalendarDay::of(2024, 9, 4), QStringLiteral("Referat"), anna, std::nullopt))));

    const ExportBuild build =
        sorvantik::test::waitFor(service()->buildGradesSpreadsheet(schoolClass, 0, DecimalSeparator::comma));
    ASSERT_NE(artifactOf(build), nullptr);
    const test::ReadWorkbook read = test::readWorkbook(artifactOf(build)->bytes);
    ASSERT_TRUE(read.error.isEmpty());
    // These three assertions fix which row and which columns the checks below speak of; if the
    // layout moved, an absent cell would prove nothing.
    ASSERT_EQ(read.cells.value(QStringLiteral("A3")).text, QStringLiteral("Adler, Bert"));
    // No assessment: the day columns follow the six tallies from column L.
    ASSERT_EQ(read.cells.value(QStringLiteral("L2")).text, QStringLiteral("3.9."));
    ASSERT_EQ(read.cells.value(QStringLiteral("M2")).text, QStringLiteral("4.9."));
    EXPECT_EQ(read.cells.value(QStringLiteral("L3")).text, QStringLiteral("-"));
    // Anna has nothing on the 3rd, Bert nothing on the 4th; Anna's note alone is no grade.
    EXPECT_FALSE(read.cells.contains(QStringLiteral("L4")));
    // Absence is tested with contains, because value gives a default cell for a missing key and
    // its empty text would look the same as a stored empty text.
    EXPECT_FALSE(read.cells.contains(QStringLiteral("M3")));
    EXPECT_FALSE(read.cells.contains(QStringLiteral("M4")));
    // The other columns keep their "-" for no value.
    EXPECT_EQ(read.cells.value(QStringLiteral("B4")).text, QStringLiteral("-"));
}

TEST_F(ExportServiceTest, TheChecklistListsThePupilsNumberedInLastNameOrder)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Zorn"));
    addStudent(classA, QStringLiteral("Bert"), QStringLiteral("Adler"));
    const ExportBuild build =
        sorvantik::test::waitFor(service()->buildChecklistPdf({QStringLiteral("Geld")}, schoolClass));
    const ExportArtifact* artifact = artifactOf(build);
    ASSERT_NE(artifact, nullptr);
    EXPECT_EQ(artifact->fileName, QStringLiteral("Checkliste_5a_2026-09-30_0745.pdf"));
    EXPECT_EQ(artifact->mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(artifact->subject, QStringLiteral("Sorvantik Checkliste"));
    EXPECT_TRUE(artifact->bytes.startsWith("%PDF"));

    // The PDF is written to a temporary file for pdftotext, which prints the text to standard
    // output because of the final "-". The file is closed before the program starts, so that all
    // bytes are on disk.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("liste.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(artifact->bytes);
    file.close();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file.fileName(), QStringLiteral("-")});
    // Also false when pdftotext cannot be started, so the test fails on a machine without it
    // instead of being skipped.
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("Stand: 30.09.2026")));
    // The word boundary keeps the 1 from matching the end of a longer number such as 11. A missing
    // entry gives -1, so the two comparisons below check presence as well as order.
    const qsizetype adler = content.indexOf(QRegularExpression(QStringLiteral("\\b1\\s+Adler, Bert")));
    const qsizetype zorn = content.indexOf(QRegularExpression(QStringLiteral("\\b2\\s+Zorn, Anna")));
    EXPECT_GE(adler, 0) << content.toStdString();
    EXPECT_GT(zorn, adler);
}

TEST_F(ExportServiceTest, EveryFailureIsLoggedAndGivesAFailedBuildThatIsNeverDelivered)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Zorn"));
    struct Case
    {
        const char* name;
        // A function rather than a finished task, so that the build starts inside the loop, after
        // the log capture has been set up. The lambdas refer to the services and to badLabel,
        // which therefore have to outlive the loop.
        std::function<QCoro::Task<ExportBuild>()> build;
        QString logLine;
    };
    SchoolClassEntity badLabel = schoolClass;
    badLabel.schoolYear = QStringLiteral("2024");
    const auto noBytes = serviceWith({}, [](const ClassSheet&) { return std::optional<QByteArray>(); });
    // Just the first font path is wrong; the bold one keeps its default, so one missing font is
    // enough to fail the build.
    const auto noFont = serviceWith({QStringLiteral("/nicht/da/Roboto-Regular.ttf"), ChecklistFonts().bold}, {});
    const auto normal = service();
    const Case cases[] = {
        {"school year not NN/NN", [&] { return normal->buildGradesSpreadsheet(badLabel, 0, DecimalSeparator::comma); },
         QStringLiteral("Tabellen-Export fehlgeschlagen")},
        {"writer without bytes",
         [&] { return noBytes->buildGradesSpreadsheet(schoolClass, 1, DecimalSeparator::comma); },
         QStringLiteral("Tabellen-Export fehlgeschlagen")},
        {"missing font", [&] { return noFont->buildChecklistPdf({}, schoolClass); },
         QStringLiteral("Checklisten-PDF fehlgeschlagen")},
    };
    for (const Case& c : cases) {
        test::LogCapture capture;
        const ExportBuild build = sorvantik::test::waitFor(c.build());
        EXPECT_EQ(build, ExportBuild(ExportBuildFailed{})) << c.name;
#ifndef NDEBUG
        // The log text is checked in debug builds only, the count of reports in both kinds of
        // build.
        EXPECT_TRUE(logged(c.logLine)) << c.name;
#endif
        EXPECT_GE(capture.reporter->reports.size(), 1u) << c.name;
        // The fake would answer done, so the failed result below has to come from the service
        // itself, and the empty record shows that the fake was not called.
        delivery->answer = DeliveryResult::done;
        EXPECT_EQ(sorvantik::test::waitFor(normal->deliver(build, ShareAnchor{})), DeliveryResult::failed) << c.name;
        EXPECT_TRUE(delivery->delivered.isEmpty()) << c.name;
    }
}

TEST_F(ExportServiceTest, DeliveryPassesTheArtifactAndTheAnswerOfTheSavePanel)
{
    // Built by hand with values unlike a real export, so that a field replaced or swapped on the
    // way to the fake is noticed.
    const ExportBuild build = ExportBuilt{ExportArtifact{"bytes", QStringLiteral("Noten_5a.xlsx"),
                                                         QStringLiteral("application/x"), QStringLiteral("Betreff")}};
    const ShareAnchor anchor{QRectF(10, 20, 30, 40)};
    // Each answer must come back unchanged; cancelled and unsupported are not turned into
    // failures.
    for (const DeliveryResult answer : {DeliveryResult::done, DeliveryResult::cancelled, DeliveryResult::unsupported}) {
        delivery->answer = answer;
        EXPECT_EQ(sorvantik::test::waitFor(service()->deliver(build, anchor)), answer);
    }
    ASSERT_EQ(delivery->delivered.size(), 3);
    EXPECT_EQ(delivery->delivered[0].bytes, QByteArray("bytes"));
    EXPECT_EQ(delivery->delivered[0].fileName, QStringLiteral("Noten_5a.xlsx"));
    EXPECT_EQ(delivery->delivered[0].mediaType, QStringLiteral("application/x"));
    EXPECT_EQ(delivery->delivered[0].subject, QStringLiteral("Betreff"));
    EXPECT_EQ(delivery->delivered[0].anchor.rect, anchor.rect);

    test::LogCapture capture;
    // From here on the fake throws. The exception must not reach the caller: deliver turns it into
    // the failed result.
    delivery->deliveryThrows = true;
    EXPECT_EQ(sorvantik::test::waitFor(service()->deliver(build, anchor)), DeliveryResult::failed);
#ifndef NDEBUG
    EXPECT_TRUE(logged(QStringLiteral("Auslieferung fehlgeschlagen")));
#endif
}

}  // namespace
}  // namespace sorvantik
