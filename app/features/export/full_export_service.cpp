/*
 * Turns the whole account into one ZIP archive. collectData reads the class lists and nine further
 * tables through the reader, then passes the rows to a pool thread, where assemble decodes them
 * and sorts them into one bundle per class. buildAll narrows the result to the chosen school
 * years, if there are some, and builds the archive in a second pool job. Errors leave the pool
 * jobs as exception pointers and are rethrown in the coroutine; buildAll logs them and turns them
 * into a value, while collectData on its own passes them to its caller.
 */
#include "app/features/export/full_export_service.h"

#include "app/core/providers/holidays/holiday_repository_impl.h"
#include "app/core/school_year/school_year_repository_impl.h"
#include "app/core/settings/settings_repository_impl.h"
#include "app/core/timetable/schedule_repository_impl.h"
#include "app/core/timetable/timegrid_repository_impl.h"
#include "app/core/utils/tolerant_row_map.h"
#include "app/features/classes/data/checklist_repository_impl.h"
#include "app/features/classes/data/class_mapper.h"
#include "app/features/classes/data/room_element_mapper.h"
#include "app/features/export/class_export_reader.h"
#include "app/features/export/export_names.h"
#include "app/features/export/full_export_names.h"
#include "packages/observability/app_logger.h"
#include "packages/schema/school_classes_table.h"
#include "packages/settings/region_selection.h"

#include <QCoroFuture>
#include <QHash>
#include <QtConcurrentRun>

#include <exception>
#include <utility>

namespace sorvantik {

namespace {

// Read in the same job as the class register's lists, in this order.
enum Further {
    // The values are positions in the list that furtherSelects() returns, so a new table needs its
    // entry at the same place in both. Swapping two entries in one place only would hand one
    // table's rows to another table's mapper.
    classRows,
    checklistRows,
    tickRows,
    roomRows,
    scheduleRows,
    settingRows,
    yearRows,
    holidayRows,
    gridRows
};

QList<SqlStatement> furtherSelects()
{
    const auto select = [](const char* sql) {
        return SqlStatement(StatementKind::select, QString::fromLatin1(sql), {});
    };
    // updated_at has one-second steps: the id keeps checklists of one second in a fixed order.
    return {select("SELECT * FROM school_classes ORDER BY rowid"),
            select("SELECT * FROM checklists ORDER BY updated_at ASC, id ASC"),
            select("SELECT * FROM checklist_states ORDER BY rowid"),
            select("SELECT * FROM room_elements ORDER BY rowid"),
            select("SELECT * FROM schedules ORDER BY rowid"),
            select("SELECT * FROM app_settings ORDER BY rowid"),
            select("SELECT * FROM school_years ORDER BY rowid"),
            select("SELECT * FROM holidays ORDER BY start_date ASC"),
            select("SELECT * FROM timegrid_units ORDER BY rowid")};
}

// Gives the rows of one further select, or rethrows the error its read ended with, so the first
// failed part that assemble reaches stops the whole assembly. The reference points into outcomes,
// which must outlive its use.
const SqlRows& rowsOf(const QList<ReadOutcome>& outcomes, Further part)
{
    const ReadOutcome& outcome = outcomes.at(part);
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    return outcome.result.rows;
}

// Sorts each row into the bundle of its class; rows of a class that is not exported are dropped.
class BundleIndex
{
public:
    // Build the index once the list of bundles is complete. It stores positions and a reference to
    // the list, so removing or reordering bundles afterwards would lead rows into the wrong class.
    explicit BundleIndex(QList<ClassExportBundle>& bundles)
        : m_bundles(bundles)
    {
        for (qsizetype i = 0; i < bundles.size(); ++i) {
            // insert replaces: if two bundles carried the same class id, the rows would go to the
            // later one.
            m_byClass.insert(bundles[i].schoolClass.id, i);
        }
    }

    // Null means that the class is not exported. The pointer leads into the list itself, so it
    // must not be kept across a change to that list.
    ClassExportBundle* ofClass(const QString& classId) const
    {
        const auto it = m_byClass.constFind(classId);
        return it == m_byClass.cend() ? nullptr : &m_bundles[*it];
    }
    // Two lookups, pupil to class and class to bundle. addStudent must have run for the pupils
    // before their rows are sorted, or the first lookup finds nothing.
    ClassExportBundle* ofStudent(const QString& studentId) const { return ofClass(m_studentClass.value(studentId)); }
    void addStudent(const QString& studentId, const QString& classId) { m_studentClass.insert(studentId, classId); }

private:
    QList<ClassExportBundle>& m_bundles;
    QHash<QString, qsizetype> m_byClass;
    QHash<QString, QString> m_studentClass;
};

// Moves each entity into that list of its class's bundle; rows of a class not exported are dropped.
template<typename Entity, typename BundleOf>
void distribute(QList<Entity> entities, QList<Entity> ClassExportData::*list, BundleOf&& bundleOf)
{
    for (Entity& entity : entities) {
        // The bundle is looked up before the move, because bundleOf reads an id out of the entity.
        // An entity without a bundle stays in the local list and goes with it.
        if (ClassExportBundle* bundle = bundleOf(entity)) {
            (bundle->lists.*list).append(std::move(entity));
        }
    }
}

// The order of the steps matters: the classes decide which bundles exist, the index needs the
// finished bundles, and rows that belong to a pupil need the pupil's class. Taking the reading by
// value lets the large lists be moved out of it instead of copied.
FullExportData assemble(AccountExportReading reading, const std::shared_ptr<DataEncryptionService>& encryptionService)
{
    const DataEncryptionService& encryption = *encryptionService;
    const QList<ReadOutcome>& rows = reading.further;
    FullExportData data;
    const ClassMapper classMapper(encryptionService);
    for (SchoolClassEntity& schoolClass : tolerantRowMap(
             QStringLiteral("school_classes"), db::SchoolClassesTable::mapAll(rowsOf(rows, classRows)),
             [&](const db::SchoolClass& row) { return classMapper.fromRow(row); },
             [](const db::SchoolClass& row) { return row.id; })) {
        // The lists in the braces start empty and are filled by the steps below.
        data.classes.append(ClassExportBundle{std::move(schoolClass), {}, {}, {}, {}, {}});
    }
    BundleIndex index(data.classes);
    ClassExportData& lists = reading.lists;
    // Has to run before the students are moved into their bundles: after that their ids could no
    // longer be read from this list.
    for (const StudentEntity& student : lists.students) {
        index.addStudent(student.id, student.classId);
    }
    const auto byClass = [&](const auto& entity) { return index.ofClass(entity.classId); };
    // Grades, overrides, statuses and events are placed through their pupil; a row whose pupil was
    // not read finds no class.
    const auto byPupil = [&](const auto& entity) { return index.ofStudent(entity.studentId); };
    distribute(std::move(lists.students), &ClassExportData::students, byClass);
    distribute(std::move(lists.assessments), &ClassExportData::assessments, byClass);
    distribute(std::move(lists.grades), &ClassExportData::grades, byPupil);
    distribute(std::move(lists.overrides), &ClassExportData::overrides, byPupil);
    distribute(std::move(lists.statuses), &ClassExportData::statuses, byPupil);
    distribute(std::move(lists.events), &ClassExportData::events, byPupil);

    // Checklists, ticks, room elements and schedules are strict, as their repositories' reads.
    QHash<QString, QString> checklistClass;
    for (const db::Checklist& row : db::ChecklistsTable::mapAll(rowsOf(rows, checklistRows))) {
        if (ClassExportBundle* bundle = index.ofClass(row.classId)) {
            // A tick's class is found through its checklist, so this loop must end before the
            // ticks are read. Checklists of a class that is not exported are not noted, which
            // leaves their ticks without a class too.
            checklistClass.insert(row.id, row.classId);
            bundle->checklists.append(ChecklistRepositoryImpl::checklistOf(encryption, row));
        }
    }
    for (const db::ChecklistState& row : db::ChecklistStatesTable::mapAll(rowsOf(rows, tickRows))) {
        if (ClassExportBundle* bundle = index.ofClass(checklistClass.value(row.checklistId))) {
            bundle->checklistStates.append(ChecklistRepositoryImpl::stateOf(row));
        }
    }
    const RoomElementMapper roomMapper(encryptionService);
    for (const db::RoomElement& row : db::RoomElementsTable::mapAll(rowsOf(rows, roomRows))) {
        if (ClassExportBundle* bundle = index.ofClass(row.classId)) {
            bundle->roomElements.append(roomMapper.fromRow(row));
        }
    }
    // Here decoding comes before the lookup of the class, so a schedule of a class that is not
    // exported is decoded as well. Checklists and room elements are decoded after the lookup, and
    // just for exported classes.
    for (ScheduleEntity& schedule :
         ScheduleRepositoryImpl::decodeAll(encryption, db::SchedulesTable::mapAll(rowsOf(rows, scheduleRows)))) {
        if (ClassExportBundle* bundle = index.ofClass(schedule.classId)) {
            bundle->schedules.append(std::move(schedule));
        }
    }

    data.settings =
        SettingsRepositoryImpl::readable(encryption, db::AppSettingsTable::mapAll(rowsOf(rows, settingRows)));
    // Needs the settings from the step before: the country is derived from them and has no select
    // of its own.
    data.country = RegionSelection::fromSettings(data.settings).country;
    data.bounds = SchoolYearRepositoryImpl::readable(encryption, db::SchoolYearsTable::mapAll(rowsOf(rows, yearRows)));
    data.holidays = HolidayRepositoryImpl::userHolidaysOf(encryption, rowsOf(rows, holidayRows));
    const TimegridUnitList grid =
        TimegridRepositoryImpl::unitsOf(db::TimegridUnitsTable::mapAll(rowsOf(rows, gridRows)));
    // unitsOf hands out its list behind a pointer; the units are copied so that the data own them.
    data.timegrid = QList<TimegridUnitEntity>(grid->cbegin(), grid->cend());
    return data;
}

// Decrypting and sorting every row is most of the export's work: on a worker the progress stays
// live. An error comes back as a value.
std::pair<FullExportData, std::exception_ptr> assembleOnWorker(AccountExportReading reading,
                                                               const std::shared_ptr<DataEncryptionService>& encryption)
{
    try {
        return {assemble(std::move(reading), encryption), nullptr};
    } catch (...) {
        // The empty data are a mere placeholder, so the caller must look at the second value
        // before it uses the first.
        return {FullExportData{}, std::current_exception()};
    }
}

// Built on a worker from its own copy; an error comes back as a value.
std::pair<QByteArray, std::exception_ptr> zipOnWorker(const FullExportData& data, DecimalSeparator separator,
                                                      const DatedWorkbookEncoder& encoder)
{
    try {
        return {buildFullExportZipBytes(data, separator, encoder), nullptr};
    } catch (...) {
        return {QByteArray(), std::current_exception()};
    }
}

}  // namespace

FullExportService::FullExportService(std::shared_ptr<ClassExportReader> reader,
                                     std::shared_ptr<DataEncryptionService> encryption, Clock clock,
                                     DatedWorkbookEncoder encoder)
    : m_reader(std::move(reader))
    , m_encryption(std::move(encryption))
    , m_clock(std::move(clock))
    , m_encoder(std::move(encoder))
{
}

QCoro::Task<FullExportData> FullExportService::collectData()
{
    // The coroutine's frame holds this pointer, so the service outlives the awaits even if the
    // caller lets go of it. shared_from_this throws if no shared pointer owns the service.
    const std::shared_ptr<FullExportService> self = shared_from_this();
    auto reading = m_reader->readAccount(furtherSelects());
    AccountExportReading read = co_await reading;
    // A named future: GCC 12 destroys temporaries inside a co_await expression twice.
    auto assembling = QtConcurrent::run(&assembleOnWorker, std::move(read), m_encryption);
    auto [data, error] = co_await assembling;
    // Rethrown here, a failure in the pool job reaches the awaiting caller just as a failed read
    // does.
    if (error) {
        std::rethrow_exception(error);
    }
    // Set after the assembly, so the date is the moment the data were ready and not the moment the
    // read began.
    data.exportedAt = Instant::fromDateTime(m_clock());
    // The move is written out because data is a structured binding, which a plain co_return would
    // copy.
    co_return std::move(data);
}

// Compares the school years as exact strings: with "24/25" alone, a class of "23/24" goes together
// with its pupils, grades and checklists, as they sit in its bundle. An empty set removes every
// class, bound and own holiday.
FullExportData FullExportService::filterByYears(FullExportData data, const QSet<QString>& years)
{
    data.classes.removeIf(
        [&](const ClassExportBundle& bundle) { return !years.contains(bundle.schoolClass.schoolYear); });
    // The bounds are a map with the school year as key, so the predicate gets an iterator and asks
    // for its key.
    data.bounds.removeIf([&](QMap<QString, SchoolYearConfig>::iterator entry) { return !years.contains(entry.key()); });
    data.holidays.removeIf([&](const HolidayEntity& holiday) { return !years.contains(holiday.schoolYear); });
    return data;
}

QCoro::Task<ExportBuild> FullExportService::buildAll(DecimalSeparator separator, std::optional<QSet<QString>> years)
{
    const std::shared_ptr<FullExportService> self = shared_from_this();
    try {
        auto collecting = collectData();
        FullExportData data = co_await collecting;
        // No choice of years means the whole account, which differs from an empty set of years.
        if (years) {
            data = filterByYears(std::move(data), *years);
        }
        const DatedWorkbookEncoder encoder = m_encoder;
        // The worker's copy is the only one: the data move into the call. A named future: GCC 12
        // destroys temporaries inside a co_await expression twice.
        auto work = QtConcurrent::run(&zipOnWorker, std::move(data), separator, encoder);
        auto [bytes, error] = co_await work;
        if (error) {
            std::rethrow_exception(error);
        }
        // The name is made from the years as they were asked for, even if no class matched them.
        // The clock is read again here, so the stamp can be later than the exportedAt inside the
        // archive.
        const QString fileName = fullExportFileName(years, exportFileStamp(m_clock()));
        co_return ExportBuilt{ExportArtifact{std::move(bytes), fileName, QStringLiteral("application/zip"),
                                             QStringLiteral("Sorvantik Export")}};
    } catch (...) {
        // The log gets the exception itself; the caller just learns that the build failed.
        AppLogger::error(QStringLiteral("Vollexport fehlgeschlagen"), LogArea::exportArea, std::current_exception());
    }
    co_return ExportBuildFailed{};
}

}  // namespace sorvantik
