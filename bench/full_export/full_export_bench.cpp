// The full export of a school year: 12 classes x 30 pupils x 60 graded assessments, with a year of
// day entries (a participation grade every third weekday, lateness every tenth, missing homework
// every seventh), from `buildAll` to the archive's bytes, beside raw: the same workbooks written
// by a plain libxlsxwriter loop and zipped by libzip in memory.
// Each case runs in a process of its own (this program in a child role), so its peak resident
// memory (VmHWM, counted from the build's start) is its own. Counters: "peak_kib", the longest
// main-loop stall during the build ("longest_stall_ms", from a 1 ms probe timer), "archive_kib".
#include "app/core/database/app_database.h"
#include "app/core/database/tables/field_id_of.h"
#include "app/core/database/tables/table_writes.h"
#include "app/features/classes/data/class_mapper.h"
#include "app/features/export/class_export_reader.h"
#include "app/features/export/export_service.h"
#include "app/features/export/full_export_service.h"
#include "app/features/export/tests/class_sheet_fixture.h"
#include "bench/support/peak_memory.h"
#include "bench/support/side_by_side.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/tests/test_key.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/student_events_table.h"
#include "packages/schema/students_table.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace sorvantik {
namespace {

// First argument of a child run; main compares against it, and runChild passes it followed by the
// side to measure.
constexpr const char* kChildFlag = "--full-export-child";
constexpr int kClasses = 12;

using bench::peakKiB;
using bench::resetPeak;

// The classes of the school year 24/25, each as busy as the workbook benchmark's class.
QList<ExcelBuildConfig> schoolYear()
{
    QList<ExcelBuildConfig> classes;
    for (int c = 0; c < kClasses; ++c) {
        // Two classes share each number: c / 2 makes 0 and 1 a 5 and 10 and 11 a 10, while the
        // part after it alternates with c. The ids differ by c itself.
        classes.append(test::busyClass(QStringLiteral("class-%1").arg(c),
                                       QStringLiteral("%1%2").arg(5 + c / 2).arg(c % 2 == 0 ? u'a' : u'b')));
    }
    return classes;
}

// Ties a ciphertext to its row and column: the row's id comes at run time, the field's id from the
// table and member named in the template arguments.
template<typename Table, auto Member>
FieldCryptoContext field(const QString& id)
{
    return FieldCryptoContext{id, fieldIdOf<Table, Member>()};
}

// The table can't be deduced from a nested Row type, so callers name it explicitly.
template<typename Table>
SqlStatement insertOf(const typename Table::Row& row)
{
    return insertStatement<Table>(Table::toColumns(row));
}

// Writes the classes as the app stores them: every field encrypted under the key.
void store(AppDatabase& database, const std::shared_ptr<DataEncryptionService>& encryption,
           const QList<ExcelBuildConfig>& classes)
{
    const ClassMapper mapper(encryption);
    const DataEncryptionService& e = *encryption;
    for (const ExcelBuildConfig& config : classes) {
        const SchoolClassEntity& c = config.schoolClass;
        const Instant now = Instant::now();
        // Collects the statements of one class, which are then written together in one
        // transaction. The class comes first, then pupils and assessments, then the grades,
        // statuses and events that carry their ids.
        QList<SqlStatement> rows;
        rows.append(insertOf<db::SchoolClassesTable>(db::SchoolClass{
            c.id, mapper.encrypt<&db::SchoolClass::encryptedName>(c.id, c.name), std::nullopt, c.schoolYear, 50, 50, 50,
            mapper.encrypt<&db::SchoolClass::examGradingSystem>(c.id, c.examGradingSystem->id()),
            mapper.encrypt<&db::SchoolClass::participationSystem>(c.id, c.participationSystem->id()), std::nullopt,
            std::nullopt, now}));
        for (const StudentEntity& s : config.students) {
            rows.append(insertOf<db::StudentsTable>(db::Student{
                s.id, s.classId,
                e.encryptField(s.firstName, field<db::StudentsTable, &db::Student::encryptedFirstName>(s.id)),
                e.encryptField(s.lastName, field<db::StudentsTable, &db::Student::encryptedLastName>(s.id)),
                std::nullopt, now}));
        }
        for (const AssessmentEntity& a : config.assessments) {
            // The weight's encrypted result is dereferenced because this column takes the value
            // itself; the grade and status rows below pass theirs on as returned.
            rows.append(insertOf<db::AssessmentsTable>(db::Assessment{
                a.id, a.classId,
                e.encryptField(a.name, field<db::AssessmentsTable, &db::Assessment::encryptedName>(a.id)),
                e.encryptField(toWire(a.type), field<db::AssessmentsTable, &db::Assessment::type>(a.id)), a.semester,
                *e.encryptFieldDouble(a.weight.toDouble(), field<db::AssessmentsTable, &db::Assessment::weight>(a.id)),
                a.date, now}));
        }
        for (const GradeEntity& g : config.grades) {
            // A daily grade stores its own day. A grade for an assessment stores none, as the date
            // is already in the assessment's row.
            const std::optional<CalendarDay> day = g.isDaily() ? std::optional<CalendarDay>(g.date) : std::nullopt;
            // The scale follows the same split: participation for daily grades, the exam system
            // for the others.
            const QString scale = g.isDaily() ? c.participationSystem->id() : c.examGradingSystem->id();
            // Each grade must have a value here, since it is dereferenced without a check.
            rows.append(insertOf<db::GradesTable>(db::Grade{
                g.id, g.studentId, g.assessmentId, day, scale,
                e.encryptFieldDouble(g.value->toDouble(), field<db::GradesTable, &db::Grade::encryptedValue>(g.id)),
                std::nullopt, now}));
        }
        // Each status needs an absence type, whose id is encrypted; the late minutes are passed on
        // as they are.
        for (const DailyStudentStatusEntity& d : config.statuses) {
            rows.append(insertOf<db::DailyStudentStatusesTable>(db::DailyStudentStatus{
                d.id, d.studentId, d.date,
                e.encryptField(
                    d.absenceType->id(),
                    field<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedAbsenceType>(d.id)),
                e.encryptFieldDouble(
                    d.lateMinutes,
                    field<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedLateMinutes>(d.id)),
                now}));
        }
        for (const StudentEventEntity& m : config.events) {
            rows.append(
                insertOf<db::StudentEventsTable>(db::StudentEvent{m.id, m.studentId, m.date, m.eventType.id, now}));
        }
        // The coroutine reaches the rows through this closure's reference capture, so both must
        // outlive it. Keeping the closure in a named variable and waiting below, inside the same
        // loop pass, ensures that.
        auto fill = [&](DbScope& scope) -> QCoro::Task<void> {
            auto writing = scope.batch(rows);
            co_await writing;
        };
        test::waitFor(database.transaction(fill));
    }
}

// Records the longest gap between the ticks of a 1 ms timer on the main thread.
class StallProbe
{
public:
    // The probe works only while its thread runs an event loop: blocked work delays the tick, and
    // the delayed tick then records the gap. The handler holds this object's address, so the probe
    // must stay where it was built.
    StallProbe()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, double(m_since.nsecsElapsed()) / 1e6);
            m_since.restart();
        });
        m_since.start();
        m_timer.start();
    }
    // Also counts the gap still open at the call. If the last tick came at 5 ms and the thread was
    // busy until a call at 40 ms, the result is at least 35, although no tick has reported it.
    double longestMs()
    {
        m_longestMs = std::max(m_longestMs, double(m_since.nsecsElapsed()) / 1e6);
        return m_longestMs;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longestMs = 0;
};

// What a child measures and sends to its parent. A build that ends in anything but ExportBuilt
// leaves the archive size at 0.
struct Figures
{
    double elapsedMs = 0;
    double peakKib = 0;
    double stallMs = 0;
    double archiveKib = 0;
};

Figures runOurs()
{
    // Declared before the database, so the folder is removed after the database object has been
    // released.
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> database = AppDatabase::detached(folder.filePath(QStringLiteral("bench.sqlite")));
    database->armWrites();
    const auto encryption = std::make_shared<DataEncryptionService>(testKey());
    store(*database, encryption, schoolYear());
    auto service =
        std::make_shared<FullExportService>(std::make_shared<ClassExportReader>(database, encryption, nullptr),
                                            encryption, [] { return QDateTime::currentDateTime(); });
    // Comes after the store, so that encrypting and inserting the test data doesn't set the peak.
    resetPeak();
    Figures figures;
    QElapsedTimer clock;
    {
        // The probe lives only for the build. Its timer ticks while waitFor runs the event loop,
        // so the figure shows how long the build held the main thread at a stretch.
        StallProbe probe;
        clock.start();
        const ExportBuild build = test::waitFor(service->buildAll(DecimalSeparator::comma));
        figures.elapsedMs = double(clock.nsecsElapsed()) / 1e6;
        figures.stallMs = probe.longestMs();
        if (const auto* built = std::get_if<ExportBuilt>(&build)) {
            figures.archiveKib = double(built->artifact.bytes.size()) / 1024;
        }
    }
    figures.peakKib = peakKiB();
    // The database is closed before the function returns and the temporary folder goes away.
    test::waitFor(database->close());
    return figures;
}

// The same cells through libxlsxwriter (text as text, numbers as numbers), then libzip in memory.
Figures runRaw()
{
    // The cells are derived before the peak is reset and the clock started, so the raw figures
    // cover writing, reading back and zipping, not building the sheets.
    QList<ClassSheet> sheets;
    for (const ExcelBuildConfig& config : schoolYear()) {
        sheets.append(ExportService::buildClassExcel(config));
    }
    resetPeak();
    Figures figures;
    QElapsedTimer clock;
    // No event loop runs in this function, so the probe's timer never fires and the stall comes
    // out as about the whole elapsed time: a run of 800 ms reports a stall of about 800.
    StallProbe probe;
    clock.start();
    QList<QByteArray> workbooks;
    for (const ClassSheet& sheet : sheets) {
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("raw.xlsx")));
        lxw_workbook* workbook = workbook_new(path.constData());
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
        for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
            for (qsizetype c = 0; c < sheet.rows[r].size(); ++c) {
                if (const auto* text = std::get_if<QString>(&sheet.rows[r][c])) {
                    worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), text->toUtf8().constData(), nullptr);
                } else {
                    worksheet_write_number(worksheet, lxw_row_t(r), lxw_col_t(c),
                                           std::get<Decimal>(sheet.rows[r][c]).toDouble(), nullptr);
                }
            }
        }
        // The file is complete only after this call, which also frees the workbook; the read below
        // depends on it.
        workbook_close(workbook);
        QFile file(QFile::decodeName(path));
        file.open(QIODevice::ReadOnly);
        workbooks.append(file.readAll());
    }
    zip_error_t error;
    zip_error_init(&error);
    // With no data given, this source is an empty buffer that grows as the archive is written into
    // it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // The opened archive owns the source and would release it in zip_close. The extra reference
    // keeps the buffer alive for reading, and zip_source_free below gives it back.
    zip_source_keep(buffer);
    for (qsizetype i = 0; i < workbooks.size(); ++i) {
        // The last argument, 0, tells libzip not to free the data. libzip doesn't copy it either
        // and reads it during zip_close, so the workbooks must stay alive and unchanged until
        // then.
        zip_source_t* source =
            zip_source_buffer(archive, workbooks[i].constData(), zip_uint64_t(workbooks[i].size()), 0);
        const QByteArray name = QStringLiteral("24_25/Noten_%1.xlsx").arg(i).toUtf8();
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    }
    // Compression and writing happen here, not in zip_file_add, so the size and the bytes may be
    // asked for only afterwards.
    zip_close(archive);
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    // Left uninitialised because the read below fills the whole length.
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    figures.elapsedMs = double(clock.nsecsElapsed()) / 1e6;
    figures.stallMs = probe.longestMs();
    figures.archiveKib = double(bytes.size()) / 1024;
    figures.peakKib = peakKiB();
    return figures;
}

// One case in a child process of this program; its figures come back on one line.
void runChild(benchmark::State& state, const char* side)
{
    for (auto _ : state) {
        QProcess child;
        // The child's error output goes straight to this process's own, which leaves its standard
        // output for the figures.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kChildFlag), QString::fromLatin1(side)});
        // Allows ten minutes (600000 ms). A child that can't start, runs longer or exits with
        // another code than 0 ends the benchmark with an error.
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("the child failed");
            return;
        }
        Figures f;
        const QByteArray line = child.readAllStandardOutput().trimmed();
        // sscanf returns how many numbers it read, so a short or garbled line gives less than 4
        // and is rejected. The order must match the printf in main.
        if (std::sscanf(line.constData(), "%lf %lf %lf %lf", &f.elapsedMs, &f.peakKib, &f.stallMs, &f.archiveKib)
            != 4) {
            state.SkipWithError("the child printed no figures");
            return;
        }
        // The library expects seconds: 2500 ms become 2.5. Starting the process and filling the
        // database are left out, as the child times only its export.
        state.SetIterationTime(f.elapsedMs / 1000);
        // Each iteration overwrites the counters, so the report shows the last child's values, not
        // an average.
        state.counters["peak_kib"] = f.peakKib;
        state.counters["longest_stall_ms"] = f.stallMs;
        state.counters["archive_kib"] = f.archiveKib;
    }
}

void BM_FullExport_raw(benchmark::State& state)
{
    runChild(state, "raw");
}

void BM_FullExport_ours(benchmark::State& state)
{
    runChild(state, "ours");
}

// Manual time makes the library use the child's figure rather than the wait for the process. The
// fixed count of 3 avoids its search for a suitable number of iterations, each of which would
// start another child and set up the data again.
BENCHMARK(BM_FullExport_raw)
    ->Name("FullExport12x30x60/raw")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullExport_ours)
    ->Name("FullExport12x30x60/ours")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik

int main(int argc, char** argv)
{
    // Comes first because the probe's timer and the waits need an application object in the child,
    // and runChild needs it for the program's own path.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-bench"));
    // The child role must be recognised before the benchmark library sees the arguments. Any side
    // other than "ours" runs the raw one.
    if (argc == 3 && std::string(argv[1]) == sorvantik::kChildFlag) {
        const sorvantik::Figures f = std::string(argv[2]) == "ours" ? sorvantik::runOurs() : sorvantik::runRaw();
        // These must be the first four numbers on standard output, in the order elapsed, peak,
        // stall, archive, since the parent parses the output from its start.
        std::printf("%.3f %.0f %.3f %.1f\n", f.elapsedMs, f.peakKib, f.stallMs, f.archiveKib);
        return 0;
    }
    return sorvantik::bench::runSideBySide(argc, argv);
}
