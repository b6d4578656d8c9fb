// The two writes of ClassRepositoryImpl that change many tables at once, each in one
// transaction with one timestamp for every row it writes.
#include "app/core/database/app_database.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/checklists_table.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/room_elements_table.h"
#include "packages/schema/schedules_table.h"
#include "packages/schema/students_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/features/classes/data/class_repository_impl.h"
#include "app/features/classes/data/room_element_mapper.h"
#include "app/features/classes/data/seed_default_room_elements.h"
#include "packages/observability/app_logger.h"
#include "packages/schema/web_untis_mappings_table.h"

#include <QSet>
#include <QUuid>

namespace sorvantik {

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Decrypted under the old row's id, encrypted again under the new one.
QString reencrypt(const DataEncryptionService& encryption, const QString& cipherText, const QString& oldId,
                  const QString& newId, const FieldId& field)
{
    // The field is the same on both sides, as only the row id changes. An exception from either
    // step goes to the caller.
    return encryption.encryptField(encryption.decryptField(cipherText, FieldCryptoContext{oldId, field}),
                                   FieldCryptoContext{newId, field});
}

// As reencrypt, but an unreadable value is dropped after a warning instead of failing the copy.
std::optional<QString> reencryptOrDrop(const DataEncryptionService& encryption,
                                       const std::optional<QString>& cipherText, const QString& oldId,
                                       const QString& newId, const FieldId& field, const QString& warning)
{
    // A value that was never set stays unset without a warning, so the log names only values that
    // could not be carried over.
    if (!cipherText) {
        return std::nullopt;
    }
    // The try covers both halves of reencrypt: a failing encryption ends in a dropped value just
    // like a failing decryption.
    try {
        return reencrypt(encryption, *cipherText, oldId, newId, field);
    } catch (...) {
        AppLogger::warn(warning, LogArea::crypto, std::current_exception());
        return std::nullopt;
    }
}

// Moves every row of a class-keyed table from the source to the target class.
template<typename Table, auto ClassMember, auto UpdatedMember>
QCoro::Task<> moveToClass(const SqlExecutor& executor, QString sourceId, QString targetId, Instant now)
{
    Companion<Table> changes;
    changes.template set<ClassMember>(targetId);
    changes.template set<UpdatedMember>(now);
    // The filter names class_id as text, so ClassMember has to be the member stored in that
    // column. The rows keep their own ids, so cipher texts bound to those ids stay readable and
    // nothing is encrypted again.
    auto updating = updateCompanion<Table>(executor, changes, QStringLiteral("class_id = ?"), {sourceId});
    co_await updating;
}

// Gives each student of the source a new id, encrypts the names again under it and inserts the
// copies into the target; the source rows stay as they are. An unreadable name throws and ends the
// copy, while an unreadable seat costs only the seat.
QCoro::Task<> copyStudents(const SqlExecutor& executor, const DataEncryptionService& encryption, QString sourceId,
                           QString targetId, Instant now, bool withSeats)
{
    auto reading = selectRows<db::StudentsTable>(executor, QStringLiteral("class_id = ?"), {sourceId});
    const QList<db::Student> rows = co_await reading;
    // One batch: one trip to the worker for the whole list.
    QList<SqlStatement> inserts;
    for (const db::Student& old : rows) {
        // The id has to exist before the row is built, because the seat and both names are
        // encrypted under it.
        const QString id = newId();
        // Without seats the old value is not even decrypted, so an unreadable seat gives no
        // warning in that case.
        const std::optional<QString> seat =
            withSeats ? reencryptOrDrop(
                encryption, old.seat, old.id, id, fieldIdOf<db::StudentsTable, &db::Student::seat>(),
                QStringLiteral("students[\"") + old.id + QStringLiteral("\"] seat unlesbar – Übernahme ohne Platz"))
                      : std::nullopt;
        const db::Student row{id,
                              targetId,
                              reencrypt(encryption, old.encryptedFirstName, old.id, id,
                                        fieldIdOf<db::StudentsTable, &db::Student::encryptedFirstName>()),
                              reencrypt(encryption, old.encryptedLastName, old.id, id,
                                        fieldIdOf<db::StudentsTable, &db::Student::encryptedLastName>()),
                              seat,
                              now};
        inserts.append(insertStatement<db::StudentsTable>(db::StudentsTable::toColumns(row)));
    }
    // An empty source class saves the trip to the worker.
    if (!inserts.isEmpty()) {
        auto inserting = executor.batch(std::move(inserts));
        co_await inserting;
    }
}

// Copies get random ids, not the seed ids; the new class then gets no seeds.
QCoro::Task<> copyRoomElements(const SqlExecutor& executor, const DataEncryptionService& encryption, QString sourceId,
                               QString targetId, Instant now)
{
    auto reading = selectRows<db::RoomElementsTable>(executor, QStringLiteral("class_id = ?"), {sourceId});
    const QList<db::RoomElement> rows = co_await reading;
    // One batch: one trip to the worker for the whole list.
    QList<SqlStatement> inserts;
    for (const db::RoomElement& old : rows) {
        const QString id = newId();
        // Type and orientation are plain columns and are copied as they stand; only the position
        // is bound to the row id. An element whose position does not open is still copied, just
        // without a position.
        const db::RoomElement row{id,
                                  targetId,
                                  old.type,
                                  old.vertical,
                                  reencryptOrDrop(encryption, old.encryptedPos, old.id, id,
                                                  fieldIdOf<db::RoomElementsTable, &db::RoomElement::encryptedPos>(),
                                                  QStringLiteral("room_elements[\"") + old.id
                                                      + QStringLiteral("\"] Position unlesbar – Übernahme ohne")),
                                  now};
        inserts.append(insertStatement<db::RoomElementsTable>(db::RoomElementsTable::toColumns(row)));
    }
    if (!inserts.isEmpty()) {
        auto inserting = executor.batch(std::move(inserts));
        co_await inserting;
    }
}

// Ticks are not copied.
QCoro::Task<> copyChecklists(const SqlExecutor& executor, const DataEncryptionService& encryption, QString sourceId,
                             QString targetId, Instant now)
{
    auto reading = selectRows<db::ChecklistsTable>(executor, QStringLiteral("class_id = ?"), {sourceId});
    const QList<db::Checklist> rows = co_await reading;
    // One batch: one trip to the worker for the whole list.
    QList<SqlStatement> inserts;
    for (const db::Checklist& old : rows) {
        const QString id = newId();
        // The name goes through the strict reencrypt: one that does not open throws, unlike a seat
        // or a position. The hidden flag is carried over.
        const db::Checklist row{id, targetId,
                                reencrypt(encryption, old.encryptedName, old.id, id,
                                          fieldIdOf<db::ChecklistsTable, &db::Checklist::encryptedName>()),
                                old.hidden, now};
        inserts.append(insertStatement<db::ChecklistsTable>(db::ChecklistsTable::toColumns(row)));
    }
    if (!inserts.isEmpty()) {
        auto inserting = executor.batch(std::move(inserts));
        co_await inserting;
    }
}

}  // namespace

// Moves students, assessments, schedules and checklists by changing their class id, rebuilds the
// course links under the target and deletes the source last. That order matters: whatever still
// points at the source when its row goes is taken by the cascades. Only the ids of the two
// entities are used, and they must differ, since the last step deletes the source's row.
QCoro::Task<> ClassRepositoryImpl::mergeClasses(SchoolClassEntity source, SchoolClassEntity target)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    const Instant now = Instant::now();
    const QString sourceId = source.id;
    const QString targetId = target.id;
    // Captures by reference, which relies on this coroutine staying suspended on the transaction
    // until the lambda is done.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        // Moved students lose their seats: the target's plan has no place for them yet.
        db::StudentsCompanion students;
        students.set<&db::Student::classId>(targetId);
        // An empty optional put into the companion clears the column. Leaving seat out of the
        // companion would keep the old value.
        students.set<&db::Student::seat>(std::optional<QString>());
        students.set<&db::Student::updatedAt>(now);
        auto movingStudents =
            updateCompanion<db::StudentsTable>(scope, students, QStringLiteral("class_id = ?"), {sourceId});
        co_await movingStudents;
        auto movingAssessments =
            moveToClass<db::AssessmentsTable, &db::Assessment::classId, &db::Assessment::updatedAt>(scope, sourceId,
                                                                                                    targetId, now);
        co_await movingAssessments;
        auto movingSchedules = moveToClass<db::SchedulesTable, &db::Schedule::classId, &db::Schedule::updatedAt>(
            scope, sourceId, targetId, now);
        co_await movingSchedules;
        auto movingChecklists = moveToClass<db::ChecklistsTable, &db::Checklist::classId, &db::Checklist::updatedAt>(
            scope, sourceId, targetId, now);
        co_await movingChecklists;

        // The target's links are read first, so that courses and targetHasPrimary hold what the
        // target already has before any link of the source is judged.
        auto readingTarget = mappingsOfClass(scope, targetId);
        const QList<WebUntisMappingEntity> targetLinks = co_await readingTarget;
        // A course is the pair of untisClassId and untisSubjectId. Two links count as the same
        // course only when both numbers agree.
        QSet<std::pair<int, int>> courses;
        bool targetHasPrimary = false;
        for (const WebUntisMappingEntity& link : targetLinks) {
            courses.insert({link.untisClassId, link.untisSubjectId});
            targetHasPrimary = targetHasPrimary || link.isPrimary;
        }
        auto readingSource = mappingsOfClass(scope, sourceId);
        const QList<WebUntisMappingEntity> sourceLinks = co_await readingSource;
        // A link's id is derived from its class, so a link is not moved by changing class_id: it
        // is deleted and inserted anew under the target. Say the target has (7, 3) as its main
        // link and the source has (7, 3) and a main link (8, 3). Then (7, 3) of the source is
        // dropped, and (8, 3) arrives with isPrimary false.
        for (const WebUntisMappingEntity& link : sourceLinks) {
            // Runs before the check for duplicates, so a link whose course the target already has
            // is removed as well.
            auto removing = scope.remove(QStringLiteral("DELETE FROM web_untis_mappings WHERE id = ?"), link.id);
            co_await removing;
            const std::pair<int, int> course{link.untisClassId, link.untisSubjectId};
            if (courses.contains(course)) {
                continue;
            }
            // Noted at once, so a later source link with the same course is skipped too.
            courses.insert(course);
            // The source's main flag survives only while the target has none. If the target has no
            // main link, the first inserted source link that is marked keeps its flag, and the
            // next line makes every later one an ordinary link.
            const bool primary = link.isPrimary && !targetHasPrimary;
            targetHasPrimary = targetHasPrimary || primary;
            // Uses the same three inputs as writeMapping, so the link gets the id it would have
            // had if it had been added to the target directly.
            const db::WebUntisMapping row{mapper->encryption().deterministicId(RecordIdInput::untisMapping(
                                              targetId, link.untisClassId, link.untisSubjectId)),
                                          targetId,
                                          link.untisClassId,
                                          link.untisSubjectId,
                                          primary,
                                          now};
            auto inserting = insertRow<db::WebUntisMappingsTable>(scope, row);
            co_await inserting;
        }
        // The source's room elements and anything else still keyed to it go by the cascades.
        auto removingSource = scope.remove(QStringLiteral("DELETE FROM school_classes WHERE id = ?"), sourceId);
        co_await removingSource;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

// Copies and does not move: the source classes and their rows stay unchanged. A new class gets its
// own row, room elements, checklists if the options ask for them, and the students; an existing
// class receives only the students. The receipt lists created and receiving classes apart, so a
// caller can tell which ones this run made.
QCoro::Task<PromotionReceipt> ClassRepositoryImpl::promoteClasses(PromotionPlan plan)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<ClassMapper> mapper = m_mapper;
    // Refers to the service held by the mapper, so the local shared pointer to the mapper has to
    // stay for as long as this reference is used.
    const DataEncryptionService& encryption = mapper->encryption();
    const Instant now = Instant::now();
    // Lives outside the lambda, which fills it by reference. When the transaction throws, the
    // co_return at the end is not reached and the caller gets no receipt.
    PromotionReceipt receipt{plan.targetYear, {}, {}};
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        for (const ClassPromotion& promotion : plan.promotions) {
            // The settings of a new class come from the entity in the plan, whereas students, room
            // elements and checklists are read from the database inside the transaction.
            const SchoolClassEntity& source = promotion.source;
            QString targetId;
            bool withSeats = false;
            if (const auto* newClass = std::get_if<NewClass>(&promotion.target)) {
                targetId = newId();
                // The source's settings carry over as they are; the defaults of a new class do not apply.
                db::SchoolClass row =
                    newClassRow(*mapper, targetId, promotion.newName, source.subject, newClass->schoolYear,
                                source.examGradingSystem->id(), source.participationSystem->id(), source.color, now);
                // newClassRow has filled the weights with its defaults and left the room size
                // empty, so both are replaced before the insert. A source with a first oral weight
                // of 60 gives a row with 60, not 50.
                row.semester1OralWeight = source.semester1OralWeight;
                row.semester2OralWeight = source.semester2OralWeight;
                row.semester1Weight = source.semester1Weight;
                // The room size is encrypted again under the new id. If the source has none, the
                // optional overload of encrypt passes the empty value on.
                row.encryptedRoomSize = mapper->encrypt<&db::SchoolClass::encryptedRoomSize>(targetId, source.roomSize);
                auto inserting = insertRow<db::SchoolClassesTable>(scope, row);
                // The class row goes in before the elements, checklists and students that refer to
                // it by class_id.
                co_await inserting;
                receipt.createdClassIds.append(targetId);
                // The new class gets either the copied elements or the default ones, not both.
                // Seats follow the same switch, so a copied seat arrives together with the room
                // plan it belonged to.
                if (plan.options.seating) {
                    auto copying = copyRoomElements(scope, encryption, source.id, targetId, now);
                    co_await copying;
                } else {
                    auto seeding = seedDefaultRoomElements(scope, encryption, targetId);
                    co_await seeding;
                }
                if (plan.options.checklists) {
                    auto copying = copyChecklists(scope, encryption, source.id, targetId, now);
                    co_await copying;
                }
                withSeats = plan.options.seating;
            } else {
                // withSeats stays false here, so students join an existing class without a seat
                // even when the plan asks for seating. The room elements and checklists of that
                // class are not touched.
                targetId = std::get<ExistingClass>(promotion.target).id;
                // Appended once per promotion: two source classes going into the same class list
                // its id twice.
                receipt.receivingClassIds.append(targetId);
            }
            // Students already in an existing class are not compared: promoting twice adds them twice.
            auto copying = copyStudents(scope, encryption, source.id, targetId, now, withSeats);
            co_await copying;
        }
    };
    auto transaction = database->transaction(write);
    co_await transaction;
    co_return receipt;
}

}  // namespace sorvantik
