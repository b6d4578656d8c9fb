/*
 * Reads, watches and writes the assessments of a class, with name, type and weight encrypted in
 * the table. Both reading paths use the same select and the same mapper, and so share its cache.
 * The three writing methods pass their work to ClassWriteLock::run under the class id. The
 * coroutines copy the shared pointers they need into locals, so the database, the encryption
 * service and the mapper stay alive while a call is suspended.
 */
#include "app/features/grades/data/assessment_repository_impl.h"

#include "app/core/database/app_database.h"
#include "packages/schema/assessments_table.h"
#include "app/core/database/tables/field_id_of.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/watch/watch_guard.h"
#include "app/features/grades/data/decoded_watch.h"
#include "app/features/grades/data/worker_decode.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/field_number_text.h"

#include <QUuid>

namespace sorvantik {

namespace {

const QString selectOfClass = QStringLiteral("SELECT * FROM assessments WHERE class_id = ?");

// This and the two contexts below must name the same row id and field as AssessmentMapper::decode,
// or stored values can no longer be matched to their field.
FieldCryptoContext nameContext(const QString& id)
{
    return FieldCryptoContext{id, fieldIdOf<db::AssessmentsTable, &db::Assessment::encryptedName>()};
}
FieldCryptoContext typeContext(const QString& id)
{
    return FieldCryptoContext{id, fieldIdOf<db::AssessmentsTable, &db::Assessment::type>()};
}
FieldCryptoContext weightContext(const QString& id)
{
    return FieldCryptoContext{id, fieldIdOf<db::AssessmentsTable, &db::Assessment::weight>()};
}

// The weight is encrypted as number text made from a double, the counterpart of decryptFieldDouble
// and Decimal::fromDouble in the mapper.
QString weightCipher(const DataEncryptionService& encryption, const QString& id, const Decimal& weight)
{
    return encryption.encryptField(fieldNumberText(weight.toDouble()), weightContext(id));
}

}  // namespace

// The mapper is built from m_encryption, not from the parameter, which has been moved from by
// then; m_encryption must therefore be declared before m_mapper.
AssessmentRepositoryImpl::AssessmentRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
    , m_mapper(std::make_shared<AssessmentMapper>(m_encryption, [](AssessmentDecodeBatch batch) {
        // The batch is moved on and the function is a free one, so the decoding does not refer to
        // this repository.
        return decodeInWorker(&decodeAssessmentBatch, std::move(batch));
    }))
{
}

// Takes the mapper as a shared pointer by value: the coroutine keeps it alive until fromRows
// completes, as the mapper demands of its caller.
QCoro::Task<QList<AssessmentEntity>> AssessmentRepositoryImpl::decodeRows(std::shared_ptr<AssessmentMapper> mapper,
                                                                          SqlRows rows)
{
    auto decoding = mapper->fromRows(db::AssessmentsTable::mapAll(rows));
    QList<RowDecode<AssessmentEntity>> decoded = co_await decoding;
    co_return decodedEntities(QStringLiteral("assessments"), std::move(decoded));
}

QCoro::Task<QList<AssessmentEntity>> AssessmentRepositoryImpl::getAssessmentsForClass(QString classId)
{
    // Copied before the first suspension; after it the method touches no member.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<AssessmentMapper> mapper = m_mapper;
    auto selecting = database->select(selectOfClass, classId);
    SqlRows rows = co_await selecting;
    auto decoding = decodeRows(mapper, std::move(rows));
    co_return co_await decoding;
}

Stream<QList<AssessmentEntity>> AssessmentRepositoryImpl::watchAssessmentsForClass(QString classId)
{
    std::shared_ptr<AssessmentMapper> mapper = m_mapper;
    // The callback captures the mapper and not this, so decoding later rows does not depend on the
    // repository object.
    return decodedWatch<QList<AssessmentEntity>>(
        watchRowsGuarded(*m_database, selectOfClass, sqlArgs(classId)),
        [mapper](SqlRows rows) { return decodeRows(mapper, std::move(rows)); }, false);
}

QCoro::Task<void> AssessmentRepositoryImpl::addAssessment(QString classId, QString name, AssessmentType type,
                                                          int semester, CalendarDay date, Decimal weight)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto write = [database, encryption, classId, name, type, semester, date, weight]() -> QCoro::Task<void> {
        // Taken inside the write, so the row carries the time at which the write runs, not the
        // time of the call.
        const Instant now = Instant::now();
        // The id has to exist before the encryption below, because it is part of each field's
        // context.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Class id, semester and date are stored in the clear, which lets the select filter by
        // class.
        const db::Assessment row{id,
                                 classId,
                                 encryption->encryptField(name, nameContext(id)),
                                 encryption->encryptField(toWire(type), typeContext(id)),
                                 semester,
                                 weightCipher(*encryption, id, weight),
                                 date,
                                 now};
        auto inserting = insertRow<db::AssessmentsTable>(*database, row);
        co_await inserting;
    };
    // A coroutine lambda reads its captures through the lambda object, so write has to stay a
    // local of this coroutine until the run has been awaited.
    auto locked = ClassWriteLock::run(m_lock, classId, write);
    co_await locked;
}

// Compares the new values with the caller's copy, not with the stored row, and writes only the
// fields that differ. If the weight goes from 1 to 2 and the rest is equal, the update sets the
// weight and updatedAt and leaves the other columns alone.
QCoro::Task<void> AssessmentRepositoryImpl::updateAssessment(std::optional<CalendarDay> date, AssessmentEntity existing,
                                                             QString name, int semester, AssessmentType type,
                                                             Decimal weight)
{
    const bool nameChanged = name != existing.name;
    const bool typeChanged = type != existing.type;
    const bool semesterChanged = semester != existing.semester;
    const bool weightChanged = weight != existing.weight;
    // No date means that the stored one is kept; the test comes first so that an empty optional is
    // never dereferenced.
    const bool dateChanged = date && *date != existing.date;
    // Without a change there is neither a lock nor a write, and updatedAt keeps its value.
    if (!nameChanged && !typeChanged && !semesterChanged && !weightChanged && !dateChanged) {
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    const QString id = existing.id;
    db::AssessmentsCompanion update;
    if (nameChanged) {
        // Encrypted under the id of the existing row, which stays the same, so the mapper can read
        // the new value with the same context.
        update.set<&db::Assessment::encryptedName>(encryption->encryptField(name, nameContext(id)));
    }
    if (typeChanged) {
        update.set<&db::Assessment::type>(encryption->encryptField(toWire(type), typeContext(id)));
    }
    if (semesterChanged) {
        update.set<&db::Assessment::semester>(qint64(semester));
    }
    if (weightChanged) {
        update.set<&db::Assessment::weight>(weightCipher(*encryption, id, weight));
    }
    if (dateChanged) {
        update.set<&db::Assessment::date>(*date);
    }
    // Set for every update that gets this far, whichever field has changed.
    update.set<&db::Assessment::updatedAt>(Instant::now());
    auto write = [database, update, id]() -> QCoro::Task<void> {
        // Captures by reference what the outer lambda holds by value; this works because the outer
        // coroutine awaits the transaction before it ends.
        auto body = [&](DbScope& scope) -> QCoro::Task<void> {
            auto updating = updateCompanion(scope, update, QStringLiteral("id = ?"), sqlArgs(id));
            co_await updating;
        };
        auto running = database->transaction(body);
        co_await running;
    };
    auto locked = ClassWriteLock::run(m_lock, existing.classId, write);
    co_await locked;
}

// Uses only the id and the class id of the entity; its other fields may be out of date without
// changing what is deleted.
QCoro::Task<void> AssessmentRepositoryImpl::deleteAssessment(AssessmentEntity existing)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const QString id = existing.id;
    auto write = [database, id]() -> QCoro::Task<void> {
        auto body = [&](DbScope& scope) -> QCoro::Task<void> {
            auto removing = scope.remove(QStringLiteral("DELETE FROM assessments WHERE id = ?"), id);
            co_await removing;
        };
        auto running = database->transaction(body);
        co_await running;
    };
    // Runs under the entity's class id, the same key that adding and updating use for that class.
    auto locked = ClassWriteLock::run(m_lock, existing.classId, write);
    co_await locked;
}

}  // namespace sorvantik
