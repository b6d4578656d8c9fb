/*
 * Stores school classes and their links to WebUntis courses, with ClassMapper translating between
 * encrypted rows and entities. Reads of the whole list go through tolerantRowMap, while getClass
 * lets the mapper's exceptions reach the caller. Some reads exist both for the database and for a
 * caller's open write scope; the two forms share one helper that takes an SqlExecutor. The methods
 * that take a WriteScope open no transaction of their own, while creating classes and importing
 * them group their statements in one. Coroutines that use the repository's members copy the shared
 * pointers first, so that they do not depend on the repository after a suspension.
 */
#include "app/features/classes/data/class_repository_impl.h"

#include "app/core/database/write/db_write_scope.h"

#include "app/core/database/app_database.h"
#include "app/core/database/field_patch_drift.h"
#include "app/core/database/id_in_list.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/watch/watch_guard.h"
#include "app/core/utils/tolerant_row_map.h"
#include "app/features/classes/data/mapping_mapper.h"
#include "app/features/classes/data/seed_default_room_elements.h"
#include "packages/observability/app_logger.h"
#include "packages/schema/web_untis_mappings_table.h"

#include <QUuid>

namespace sorvantik {

namespace {

const QString tableLabel = QStringLiteral("school_classes");
// Goes into all three weight columns of a new class; a promotion then replaces them with those of
// the source.
constexpr qint64 defaultWeight = 50;

QString newClassId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Meant for COUNT queries, whose single row has an integer in its first column. No rows count as
// 0, and std::get throws when the cell holds another type.
qint64 firstInteger(const SqlRows& rows)
{
    return rows.isEmpty() ? 0 : std::get<qint64>(rows.first().at(0));
}

}  // namespace

// The encryption service goes only into the mapper. The other methods reach it through the
// mapper's encryption().
ClassRepositoryImpl::ClassRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                         std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_mapper(std::make_shared<ClassMapper>(std::move(encryption)))
{
}

// Builds the row but writes nothing. The id has to be the final one, because every encrypted field
// is bound to it: changing it afterwards would leave the fields unreadable. Adding, importing and
// promoting classes all start from this row.
db::SchoolClass ClassRepositoryImpl::newClassRow(const ClassMapper& mapper, const QString& id, const QString& name,
                                                 const std::optional<QString>& subject, const QString& schoolYear,
                                                 const QString& examSystemId, const QString& participationSystemId,
                                                 std::optional<int> color, Instant now)
{
    // The values are positional and must follow the field order of db::SchoolClass. The three
    // equal weights in a row would not give a swap away.
    return db::SchoolClass{id,
                           mapper.encrypt<&db::SchoolClass::encryptedName>(id, name),
                           mapper.encrypt<&db::SchoolClass::encryptedSubject>(id, subject),
                           schoolYear,
                           defaultWeight,
                           defaultWeight,
                           defaultWeight,
                           mapper.encrypt<&db::SchoolClass::examGradingSystem>(id, examSystemId),
                           mapper.encrypt<&db::SchoolClass::participationSystem>(id, participationSystemId),
                           std::nullopt,
                           color ? std::optional<qint64>(*color) : std::nullopt,
                           now};
}

Stream<QList<SchoolClassEntity>> ClassRepositoryImpl::watchClasses()
{
    // Captured by value in the map step, which keeps running on later results when this method has
    // long returned.
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    // The query has no ORDER BY, so a caller that needs a certain order has to sort the classes
    // itself.
    return watchRowsGuarded(*m_database, QStringLiteral("SELECT * FROM school_classes"))
        .map([mapper](const SqlRows& rows) {
            return tolerantRowMap(
                tableLabel, db::SchoolClassesTable::mapAll(rows),
                [&](const db::SchoolClass& row) { return mapper->fromRow(row); },
                [](const db::SchoolClass& row) { return row.id; });
        });
}

// No tolerantRowMap stands in between here: an exception from fromRow goes straight to
// watchSingleGuarded.
Stream<SchoolClassEntity> ClassRepositoryImpl::watchClass(QString classId)
{
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    return watchSingleGuarded<SchoolClassEntity>(
        *m_database, QStringLiteral("SELECT * FROM school_classes WHERE id = ?"), {classId},
        [mapper](const SqlRow& row) { return mapper->fromRow(db::SchoolClassesTable::map(row)); });
}

QCoro::Task<QList<SchoolClassEntity>> ClassRepositoryImpl::getClasses()
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    auto read = classesVia(*database, mapper);
    co_return co_await std::move(read);
}

// Reads through the caller's transaction and so also sees changes made in it that are not
// committed yet. The caller has to keep the scope open until the task is done.
QCoro::Task<QList<SchoolClassEntity>> ClassRepositoryImpl::getClasses(WriteScope& scope)
{
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    auto read = classesVia(DbWriteScope::of(scope), mapper);
    co_return co_await std::move(read);
}

// The mapper comes in as a shared pointer by value, so this coroutine keeps it alive while it
// waits. The executor is only a reference and must be kept alive by the caller.
QCoro::Task<QList<SchoolClassEntity>> ClassRepositoryImpl::classesVia(const SqlExecutor& executor,
                                                                      std::shared_ptr<ClassMapper> mapper)
{
    auto query = selectRows<db::SchoolClassesTable>(executor);
    const QList<db::SchoolClass> rows = co_await query;
    co_return tolerantRowMap(
        tableLabel, rows, [&](const db::SchoolClass& row) { return mapper->fromRow(row); },
        [](const db::SchoolClass& row) { return row.id; });
}

QCoro::Task<SchoolClassEntity> ClassRepositoryImpl::getClass(QString classId)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    auto query = selectRows<db::SchoolClassesTable>(*database, QStringLiteral("id = ?"), {classId});
    const QList<db::SchoolClass> rows = co_await query;
    // A missing class is an error here, whereas the list reads answer with an empty list.
    if (rows.isEmpty()) {
        throw StateError(QStringLiteral("Keine Klasse mit der Id ") + classId);
    }
    co_return mapper->fromRow(rows.first());
}

// Counts the rows without mapping them, so a class whose fields do not open is counted as well.
QCoro::Task<int> ClassRepositoryImpl::countClasses()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto query = database->select(QStringLiteral("SELECT COUNT(*) FROM school_classes"));
    const SqlRows rows = co_await query;
    co_return int(firstInteger(rows));
}

namespace {

// Reads only the id and the school year, which are stored in plain text. It needs no mapper and
// cannot fail on a cipher text.
QCoro::Task<QList<ClassRef>> classRefsVia(const SqlExecutor& executor)
{
    auto query = executor.select(QStringLiteral("SELECT id, school_year FROM school_classes"));
    const SqlRows rows = co_await std::move(query);
    QList<ClassRef> refs;
    refs.reserve(rows.size());
    for (const SqlRow& row : rows) {
        refs.append(ClassRef{row.text(QStringLiteral("id")), row.text(QStringLiteral("school_year"))});
    }
    co_return refs;
}

}  // namespace

QCoro::Task<QList<ClassRef>> ClassRepositoryImpl::classRefs()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto read = classRefsVia(*database);
    co_return co_await std::move(read);
}

QCoro::Task<QList<ClassRef>> ClassRepositoryImpl::classRefs(WriteScope& scope)
{
    auto read = classRefsVia(DbWriteScope::of(scope));
    co_return co_await std::move(read);
}

QCoro::Task<CascadeCounts> ClassRepositoryImpl::countCascadeOfYears(QSet<QString> schoolYears)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto count = cascadeVia(*database, std::move(schoolYears));
    co_return co_await std::move(count);
}

QCoro::Task<CascadeCounts> ClassRepositoryImpl::countCascadeOfYears(WriteScope& scope, QSet<QString> schoolYears)
{
    auto count = cascadeVia(DbWriteScope::of(scope), std::move(schoolYears));
    co_return co_await std::move(count);
}

// Counts the students and grades that hang on the classes of the given years, from the years to
// the classes, on to the students and from them to the grades. It only reads; both public
// overloads end here, one with the database and one with the caller's scope.
QCoro::Task<CascadeCounts> ClassRepositoryImpl::cascadeVia(const SqlExecutor& database, QSet<QString> schoolYears)
{
    // Without years there is nothing to look up, so default counts are returned and no IN
    // condition is built from an empty list.
    if (schoolYears.isEmpty()) {
        co_return CascadeCounts{};
    }
    // Filled by idInList while it builds the condition, so the values belong to the placeholders
    // of that subquery. The subquery stands exactly once in each of the two statements, which is
    // why the same list serves both.
    QList<SqlValue> args;
    const QString classesOfYears =
        QStringLiteral("SELECT id FROM school_classes WHERE ")
        + idInList(QStringLiteral("school_year"), QStringList(schoolYears.begin(), schoolYears.end()), args);
    const QString studentsSql =
        QStringLiteral("SELECT COUNT(*) FROM students WHERE class_id IN (") + classesOfYears + QLatin1Char(')');
    auto countingStudents = database.select(studentsSql, args);
    const SqlRows students = co_await countingStudents;
    // Grades are reached through their student, so the class subquery sits one level deeper than
    // in the statement above.
    const QString gradesSql =
        QStringLiteral("SELECT COUNT(*) FROM grades WHERE student_id IN (SELECT id FROM students WHERE class_id IN (")
        + classesOfYears + QStringLiteral("))");
    auto countingGrades = database.select(gradesSql, args);
    const SqlRows grades = co_await countingGrades;
    // Grades come first in CascadeCounts, although the students are counted first. Both are
    // integers, so a swap would compile unnoticed.
    co_return CascadeCounts{int(firstInteger(grades)), int(firstInteger(students))};
}

// The row is built and encrypted before the transaction opens, so an encryption that fails there
// leaves the database untouched. The class and its default room elements are written together;
// apart from each other, a failure between them could leave a class without elements.
QCoro::Task<> ClassRepositoryImpl::addClass(ClassDraft draft)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    const QString id = newClassId();
    const db::SchoolClass row =
        newClassRow(*mapper, id, draft.name, draft.subject, draft.schoolYear, draft.examGradingSystem,
                    draft.participationSystem, draft.color, Instant::now());
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto inserting = insertRow<db::SchoolClassesTable>(scope, row);
        co_await inserting;
        auto seeding = seedDefaultRoomElements(scope, mapper->encryption(), id);
        co_await seeding;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

// Collects only the fields that differ, so the other columns keep their stored cipher texts.
// Suppose an update brings the current name and a first semester weight of 60 where the class has
// 50: only the weight and updated_at are written.
QCoro::Task<> ClassRepositoryImpl::updateClass(SchoolClassEntity schoolClass, ClassUpdate update)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    // schoolClass is taken by value, so this reference points into the coroutine's own frame and
    // stays valid over the suspension.
    const QString& id = schoolClass.id;
    db::SchoolClassesCompanion changes;
    bool changed = false;
    // Against the class as the caller read it, not a fresh read of the row.
    if (update.name && *update.name != schoolClass.name) {
        changes.set<&db::SchoolClass::encryptedName>(
            mapper->encrypt<&db::SchoolClass::encryptedName>(id, *update.name));
        changed = true;
    }
    // Subject and colour may be empty in the row, so they come as patches. For the optional fields
    // around them, an empty value already means no change and could not also mean clearing the
    // column.
    const FieldPatch<QString> subject = update.subject.normalized(schoolClass.subject);
    if (!subject.isKeep()) {
        changes.set<&db::SchoolClass::encryptedSubject>(toColumn(subject, [&](const QString& value) {
            return mapper->encrypt<&db::SchoolClass::encryptedSubject>(id, value);
        }));
        changed = true;
    }
    if (update.schoolYear && *update.schoolYear != schoolClass.schoolYear) {
        changes.set<&db::SchoolClass::schoolYear>(*update.schoolYear);
        changed = true;
    }
    if (update.semester1OralWeight && *update.semester1OralWeight != schoolClass.semester1OralWeight) {
        changes.set<&db::SchoolClass::semester1OralWeight>(*update.semester1OralWeight);
        changed = true;
    }
    if (update.semester2OralWeight && *update.semester2OralWeight != schoolClass.semester2OralWeight) {
        changes.set<&db::SchoolClass::semester2OralWeight>(*update.semester2OralWeight);
        changed = true;
    }
    if (update.semester1Weight && *update.semester1Weight != schoolClass.semester1Weight) {
        changes.set<&db::SchoolClass::semester1Weight>(*update.semester1Weight);
        changed = true;
    }
    // The entity holds the grading system and the update only its id, so the ids are compared in
    // plain text and encrypted just for the write. The entity's system has to be set, as it is
    // dereferenced here.
    if (update.examGradingSystem && *update.examGradingSystem != schoolClass.examGradingSystem->id()) {
        changes.set<&db::SchoolClass::examGradingSystem>(
            mapper->encrypt<&db::SchoolClass::examGradingSystem>(id, *update.examGradingSystem));
        changed = true;
    }
    if (update.participationSystem && *update.participationSystem != schoolClass.participationSystem->id()) {
        changes.set<&db::SchoolClass::participationSystem>(
            mapper->encrypt<&db::SchoolClass::participationSystem>(id, *update.participationSystem));
        changed = true;
    }
    const FieldPatch<int> color = update.color.normalized(schoolClass.color);
    if (!color.isKeep()) {
        changes.set<&db::SchoolClass::colorIndex>(toColumn(color, [](int value) { return qint64(value); }));
        changed = true;
    }
    // Without a real change nothing is sent and updated_at keeps its value.
    if (!changed) {
        co_return;
    }
    changes.set<&db::SchoolClass::updatedAt>(Instant::now());
    // Writes the collected columns without reading the row again. A column changed elsewhere since
    // the caller's read is kept unless it is among the changes.
    auto updating = updateCompanion<db::SchoolClassesTable>(*database, changes, QStringLiteral("id = ?"), {id});
    co_await updating;
}

// Compares with the stored value, not with an entity of the caller as updateClass does. The read
// and the write share one transaction, so the comparison belongs to the row that is written.
QCoro::Task<> ClassRepositoryImpl::updateRoomSize(QString classId, QString roomSize)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto reading = selectRows<db::SchoolClassesTable>(scope, QStringLiteral("id = ?"), {classId});
        const QList<db::SchoolClass> rows = co_await reading;
        // A class without a room size has nothing to compare and goes straight to the write.
        if (!rows.isEmpty() && rows.first().encryptedRoomSize) {
            // The stored size may fail to open. It is then logged and overwritten, since otherwise
            // the class could not get a new size through this method.
            try {
                if (mapper->decrypt<&db::SchoolClass::encryptedRoomSize>(classId, *rows.first().encryptedRoomSize)
                    == roomSize) {
                    // Leaves only the lambda. The same size again ends the transaction without a
                    // write and without a new updated_at.
                    co_return;
                }
            } catch (...) {
                AppLogger::warn(QStringLiteral("school_classes[\"") + classId
                                    + QStringLiteral("\"] room_size unlesbar – wird überschrieben (Heilung)"),
                                LogArea::crypto, std::current_exception());
            }
        }
        db::SchoolClassesCompanion changes;
        // The column may be null, hence the optional around the cipher text. An empty room size is
        // encrypted like any other and not turned into null here.
        changes.set<&db::SchoolClass::encryptedRoomSize>(
            std::optional<QString>(mapper->encrypt<&db::SchoolClass::encryptedRoomSize>(classId, roomSize)));
        changes.set<&db::SchoolClass::updatedAt>(Instant::now());
        auto updating = updateCompanion<db::SchoolClassesTable>(scope, changes, QStringLiteral("id = ?"), {classId});
        co_await updating;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

QCoro::Task<> ClassRepositoryImpl::deleteClassWithAllData(SchoolClassEntity schoolClass)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Only the id is needed from the entity; its other fields are not compared with the stored
    // row.
    const QString id = schoolClass.id;
    // The schema's cascades take everything keyed to the class; imported lessons are not keyed to it.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto removing = scope.remove(QStringLiteral("DELETE FROM school_classes WHERE id = ?"), id);
        co_await removing;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

// Runs in the caller's transaction, so the deletion stands or falls with the other writes made
// there. The caller must await the task before the scope ends.
QCoro::Task<> ClassRepositoryImpl::deleteClassWithAllData(WriteScope& scope, QString classId)
{
    DbScope& write = DbWriteScope::of(scope);
    auto removing = write.remove(QStringLiteral("DELETE FROM school_classes WHERE id = ?"), classId);
    co_await std::move(removing);
}

// Creates the classes first, each with its link and default room elements, and then writes the
// additional links. It all happens in one transaction, so an entry that fails does not leave half
// an import behind.
QCoro::Task<> ClassRepositoryImpl::importClassesWithMappings(QString schoolYear, QString examSystemId,
                                                             QString participationSystemId,
                                                             QList<ClassImportEntry> classesToCreate,
                                                             QList<ClassImportLink> links)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    const Instant now = Instant::now();
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        for (const ClassImportEntry& entry : classesToCreate) {
            const QString id = newClassId();
            // All classes of one import share the school year, both grading systems and the
            // timestamp. Name and subject come from the entry, and the colour stays unset.
            const db::SchoolClass row = newClassRow(*mapper, id, entry.name, entry.subject, schoolYear, examSystemId,
                                                    participationSystemId, std::nullopt, now);
            auto inserting = insertRow<db::SchoolClassesTable>(scope, row);
            co_await inserting;
            // The course a class is created from becomes its main link, hence the true. The class
            // id is new, so writeMapping finds no earlier link and inserts one.
            auto linking =
                writeMapping(scope, mapper->encryption(), id, entry.ref.untisClassId, entry.ref.untisSubjectId, true);
            co_await linking;
            auto seeding = seedDefaultRoomElements(scope, mapper->encryption(), id);
            co_await seeding;
        }
        // Each link carries the flag the service decided, counting the links made before it in
        // this run, so a class never ends with two main links.
        for (const ClassImportLink& link : links) {
            // The ids made in the loop above are not handed out, so these links can only aim at
            // classes whose id the caller already knew.
            auto linking = writeMapping(scope, mapper->encryption(), link.localId, link.ref.untisClassId,
                                        link.ref.untisSubjectId, link.isPrimary);
            co_await linking;
        }
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

QCoro::Task<QList<WebUntisMappingEntity>> ClassRepositoryImpl::getMappingsForSchoolYear(QString schoolYear)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // A link does not carry the school year, so the join takes it from the class. Selecting only
    // the link's columns keeps the id and updated_at of the class out of the mapping.
    auto query = database->select(
        QStringLiteral("SELECT web_untis_mappings.* FROM web_untis_mappings INNER JOIN school_classes ON "
                       "school_classes.id = web_untis_mappings.class_id WHERE school_classes.school_year = ?"),
        {schoolYear});
    const SqlRows rows = co_await query;
    QList<WebUntisMappingEntity> links;
    for (const db::WebUntisMapping& row : db::WebUntisMappingsTable::mapAll(rows)) {
        links.append(MappingMapper::fromRow(row));
    }
    co_return links;
}

// Takes an executor, so that mergeClasses can read inside its transaction and getMappingsForClass
// directly on the database.
QCoro::Task<QList<WebUntisMappingEntity>> ClassRepositoryImpl::mappingsOfClass(const SqlExecutor& executor,
                                                                               QString classId)
{
    auto query = selectRows<db::WebUntisMappingsTable>(executor, QStringLiteral("class_id = ?"), {classId});
    const QList<db::WebUntisMapping> rows = co_await query;
    QList<WebUntisMappingEntity> links;
    for (const db::WebUntisMapping& row : rows) {
        links.append(MappingMapper::fromRow(row));
    }
    co_return links;
}

QCoro::Task<QList<WebUntisMappingEntity>> ClassRepositoryImpl::getMappingsForClass(QString classId)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = mappingsOfClass(*database, classId);
    co_return co_await reading;
}

// Does not look at the class's other links: whether this one may be the main link is for the
// caller to decide. For a course the class is already linked to, only the flag is brought into
// line.
QCoro::Task<> ClassRepositoryImpl::addWebUntisMapping(QString classId, int untisClassId, int untisSubjectId,
                                                      bool isPrimary)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    auto writing = writeMapping(*database, mapper->encryption(), classId, untisClassId, untisSubjectId, isPrimary);
    co_await writing;
}

// Inserts the link or, if the class already has the course, adjusts its main flag. Say (7, 3) is
// stored as an ordinary link: a call with isPrimary true updates that row, and the same call again
// changes nothing.
QCoro::Task<> ClassRepositoryImpl::writeMapping(const SqlExecutor& executor, const DataEncryptionService& encryption,
                                                QString classId, int untisClassId, int untisSubjectId, bool isPrimary)
{
    // Looks for the class and course themselves and not for the derived id, so an existing link is
    // found whatever id its row has.
    auto reading = selectRows<db::WebUntisMappingsTable>(
        executor, QStringLiteral("class_id = ? AND untis_class_id = ? AND untis_subject_id = ?"),
        sqlArgs(classId, untisClassId, untisSubjectId));
    const QList<db::WebUntisMapping> rows = co_await reading;
    if (rows.isEmpty()) {
        // The id follows from the class and the course, so a link that was deleted and is added
        // again gets the same id as before.
        const db::WebUntisMapping row{
            encryption.deterministicId(RecordIdInput::untisMapping(classId, untisClassId, untisSubjectId)),
            classId,
            untisClassId,
            untisSubjectId,
            isPrimary,
            Instant::now()};
        auto inserting = insertRow<db::WebUntisMappingsTable>(executor, row);
        co_await inserting;
        co_return;
    }
    // The flag is the only thing that can differ here, as the class and course were matched by the
    // query. An equal flag leaves updated_at alone.
    if (rows.first().isPrimary == isPrimary) {
        co_return;
    }
    db::WebUntisMappingsCompanion changes;
    changes.set<&db::WebUntisMapping::isPrimary>(isPrimary);
    changes.set<&db::WebUntisMapping::updatedAt>(Instant::now());
    // Addresses the row by the id just read and does not compute it again, so the update hits
    // exactly the row that was compared.
    auto updating =
        updateCompanion<db::WebUntisMappingsTable>(executor, changes, QStringLiteral("id = ?"), {rows.first().id});
    co_await updating;
}

}  // namespace sorvantik
