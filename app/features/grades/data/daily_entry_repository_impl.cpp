/*
 * Changes one student's day as a whole: mutate reads the stored rows, turns them into a
 * DailyEntry, lets the caller's change produce the next entry and hands both to three writers.
 * Each writer compares the two entries and touches only its own table, using the rows in DayRead
 * to find what to update or delete. The reads come first because every later step depends on them,
 * and all steps share the transaction's scope. Rows without a stored predecessor get an id derived
 * from the student, the day and, for markers, the type.
 */
#include "app/features/grades/data/daily_entry_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/grades_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/utils/tolerant_row_map.h"
#include "app/features/grades/data/unreadable_row.h"
#include "app/core/database/sql_executor.h"
#include "packages/class_register/grades/grade_lookup.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "packages/schema/student_events_table.h"

namespace sorvantik {

namespace {

// These ids are part of the context of each cipher, together with the row id. Reading and writing
// must use the same pair.
const FieldId absenceField = fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedAbsenceType>();
const FieldId lateField = fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedLateMinutes>();
// The placeholders fix the order of the arguments: student first, then the day as ISO text.
const QString dayWhere = QStringLiteral("student_id = ? AND date = ?");

// The day as stored, kept only during one mutation.
struct DayRead
{
    std::optional<GradeEntity> participation;
    // A participation row that did not decode: its id and why.
    std::optional<std::pair<QString, std::exception_ptr>> unreadableParticipation;
    // Kept as rows, not as types, because deleting a marker needs the row's id.
    QList<db::StudentEvent> events;
    std::optional<db::DailyStudentStatus> status;
    std::optional<AbsenceType> absence;
    std::optional<double> lateMinutes;
    // Makes writeStatus act even when the entry itself did not change.
    bool statusDamaged = false;
};

// The participation grade, the markers and the status of the day, decoded where they can be. A
// damaged status reads as none and is marked to be rewritten.
QCoro::Task<DayRead> readDay(const SqlExecutor& scope, GradeMapper& mapper, const DataEncryptionService& encryption,
                             const QString& studentId, const QString& day)
{
    DayRead read;
    auto readingGrades = selectRows<db::GradesTable>(scope, dayWhere + QStringLiteral(" AND assessment_id IS NULL"),
                                                     sqlArgs(studentId, day));
    const QList<db::Grade> gradeRows = co_await readingGrades;
    QList<GradeEntity> grades;
    RowSkipTally tally(QStringLiteral("grades"));
    for (const db::Grade& row : gradeRows) {
        try {
            grades.append(mapper.fromRow(row));
        } catch (...) {
            // emplace replaces an earlier value, so of several damaged rows the last one read is
            // kept. It matters only if no participation grade was decoded.
            read.unreadableParticipation.emplace(row.id, std::current_exception());
            tally.skipped(row.id, std::current_exception());
        }
    }
    tally.finish();
    read.participation = GradeLookup::daily(grades);
    auto readingEvents = selectRows<db::StudentEventsTable>(scope, dayWhere, sqlArgs(studentId, day));
    read.events = co_await readingEvents;
    // Newest first, so that first() below is the row updated last if the day has more than one.
    auto readingStatus = selectRows<db::DailyStudentStatusesTable>(
        scope, dayWhere + QStringLiteral(" ORDER BY updated_at DESC"), sqlArgs(studentId, day));
    const QList<db::DailyStudentStatus> statuses = co_await readingStatus;
    if (statuses.isEmpty()) {
        co_return read;
    }
    read.status = statuses.first();
    const QString& statusId = read.status->id;
    try {
        if (read.status->encryptedAbsenceType) {
            read.absence = AbsenceRegistry::fromId(encryption.decryptField(*read.status->encryptedAbsenceType,
                                                                           FieldCryptoContext{statusId, absenceField}));
        }
        read.lateMinutes =
            encryption.decryptFieldDouble(read.status->encryptedLateMinutes, FieldCryptoContext{statusId, lateField});
    } catch (...) {
        // If this throws, the mutation ends here, before anything has been written.
        allowOverwriteOfUnreadable(std::current_exception(),
                                   QStringLiteral("Die gespeicherte Abwesenheit dieses Tages"));
        read.statusDamaged = true;
        // The absence may already be decoded when the late minutes fail, so both are cleared and
        // the day never shows half a status.
        read.absence.reset();
        read.lateMinutes.reset();
    }
    co_return read;
}

// Builds the entry from what was decoded. A damaged participation row gives no value and no note,
// and events with an unregistered type are left out of the markers.
DailyEntry entryOf(const DayRead& read, const QString& studentId, CalendarDay date)
{
    QList<StudentEventType> markerTypes;
    for (const db::StudentEvent& event : read.events) {
        if (std::optional<StudentEventType> type = StudentEventRegistry::tryFromId(event.eventType)) {
            markerTypes.append(*type);
        }
    }
    return DailyEntry(studentId, date, read.participation ? read.participation->value : std::nullopt,
                      read.participation ? read.participation->note : std::nullopt, markerTypes, read.absence,
                      read.lateMinutes);
}

// The participation grade's row through the one grades-row writer: the decoded row, else the
// damaged one, else a new row under the day's deterministic id.
QCoro::Task<void> writeParticipation(const SqlExecutor& scope, const GradeRowWriter& writer,
                                     const DataEncryptionService& encryption, const DayRead& read,
                                     const DailyEntry& current, const DailyEntry& next, Instant now)
{
    // With a damaged row, current has neither value nor note. The row therefore stays untouched
    // until a change sets one of them, and is then overwritten under its own id.
    if (next.value() == current.value() && next.note() == current.note()) {
        co_return;
    }
    const QString day = current.date().toIso();
    GradeRowTarget target{QString(), current.studentId(), std::nullopt, current.date()};
    std::optional<StoredGradeRow> stored;
    if (read.participation) {
        target.id = read.participation->id;
        stored = StoredGradeRow{read.participation->gradingSystemId, current.value(), current.note()};
    } else if (read.unreadableParticipation) {
        target.id = read.unreadableParticipation->first;
        // Only the error goes along, since grading system, value and note of this row could not be
        // read.
        stored = StoredGradeRow{std::nullopt, std::nullopt, std::nullopt, read.unreadableParticipation->second};
    } else {
        // The same student and day lead to the same id, so a row made again for this day does not
        // get a different one.
        target.id = encryption.deterministicId(RecordIdInput::dailyParticipation(current.studentId(), day));
    }
    auto writing = writer.write(scope, target, stored, next.value(), next.note(), now);
    co_await writing;
}

// The markers: the removed ones' rows deleted, the added ones' inserted under their deterministic ids.
QCoro::Task<void> writeMarkers(const SqlExecutor& scope, const DataEncryptionService& encryption, const DayRead& read,
                               const DailyEntry& current, const DailyEntry& next, Instant now)
{
    // The two lists are the differences in each direction. With markers A and B now and B and C
    // next, A is removed, C is added and the row of B keeps its id and time.
    QList<StudentEventType> removed;
    QList<StudentEventType> added;
    for (const StudentEventType& marker : current.markers()) {
        if (!next.hasMarker(marker)) {
            removed.append(marker);
        }
    }
    for (const StudentEventType& marker : next.markers()) {
        if (!current.hasMarker(marker)) {
            added.append(marker);
        }
    }
    for (const db::StudentEvent& event : read.events) {
        const std::optional<StudentEventType> type = StudentEventRegistry::tryFromId(event.eventType);
        // Goes through the stored rows, so several rows of one removed type all go. A row with an
        // unregistered type matches nothing and survives each mutation.
        if (type && removed.contains(*type)) {
            auto removing = scope.remove(QStringLiteral("DELETE FROM student_events WHERE id = ?"), event.id);
            co_await removing;
        }
    }
    const QString day = current.date().toIso();
    for (const StudentEventType& marker : std::as_const(added)) {
        const db::StudentEvent row{
            encryption.deterministicId(RecordIdInput::studentEvent(current.studentId(), day, marker.id)),
            current.studentId(), current.date(), marker.id, now};
        auto inserting = insertRow<db::StudentEventsTable>(scope, row);
        co_await inserting;
    }
}

// The status: both ciphers written together, or the row deleted once the day has no absence.
QCoro::Task<void> writeStatus(const SqlExecutor& scope, const DataEncryptionService& encryption, const DayRead& read,
                              const DailyEntry& current, const DailyEntry& next, Instant now)
{
    // A damaged status passes this check even if nothing differs: read as no absence, it is
    // deleted below unless the change sets an absence, which then replaces both ciphers.
    if (!read.statusDamaged && next.absence() == current.absence() && next.lateMinutes() == current.lateMinutes()) {
        co_return;
    }
    if (!next.absence()) {
        if (read.status) {
            auto removing =
                scope.remove(QStringLiteral("DELETE FROM daily_student_statuses WHERE id = ?"), read.status->id);
            co_await removing;
        }
        co_return;
    }
    // The id must be settled before encrypting, because it is part of both ciphers' context. An
    // existing row keeps its id, so the context used by readDay still fits.
    const QString id =
        read.status
            ? read.status->id
            : encryption.deterministicId(RecordIdInput::dailyStatus(current.studentId(), current.date().toIso()));
    const QString absenceCipher = encryption.encryptField(next.absence()->id(), FieldCryptoContext{id, absenceField});
    const std::optional<QString> lateCipher =
        encryption.encryptFieldDouble(next.lateMinutes(), FieldCryptoContext{id, lateField});
    if (read.status) {
        db::DailyStudentStatusesCompanion update;
        // Both ciphers are set even if only one value changed, so a damaged one cannot remain
        // beside a new one.
        update.set<&db::DailyStudentStatus::encryptedAbsenceType>(std::optional<QString>(absenceCipher));
        update.set<&db::DailyStudentStatus::encryptedLateMinutes>(lateCipher);
        update.set<&db::DailyStudentStatus::updatedAt>(now);
        auto updating = updateCompanion(scope, update, QStringLiteral("id = ?"), sqlArgs(id));
        co_await updating;
    } else {
        const db::DailyStudentStatus row{id, current.studentId(), current.date(), absenceCipher, lateCipher, now};
        auto inserting = insertRow<db::DailyStudentStatusesTable>(scope, row);
        co_await inserting;
    }
}

}  // namespace

// The mapper and the writer are built from m_encryption, not from the parameter, which has been
// moved from by then. This relies on m_encryption being declared before them in the class.
DailyEntryRepositoryImpl::DailyEntryRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
    , m_mapper(std::make_shared<GradeMapper>(m_encryption))
    , m_writer(m_encryption, GradeScaleMarkerSource(m_encryption))
{
}

// The change is called inside the transaction with the entry just read, not with one the caller
// saw earlier. If it returns an equal entry, nothing is written unless the stored status is
// damaged.
QCoro::Task<void> DailyEntryRepositoryImpl::mutate(QString studentId, CalendarDay date, Change change)
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    const std::shared_ptr<GradeMapper> mapper = m_mapper;
    const GradeRowWriter writer = m_writer;
    const QString day = date.toIso();

    // Captures by reference, which holds because this coroutine's frame, with the copies above and
    // its parameters, stays alive until the transaction has been awaited.
    auto body = [&](DbScope& scope) -> QCoro::Task<void> {
        auto reading = readDay(scope, *mapper, *encryption, studentId, day);
        const DayRead read = co_await reading;
        const DailyEntry current = entryOf(read, studentId, date);
        const DailyEntry next = change(current);
        // Taken once, so that all rows written by this mutation carry the same time.
        const Instant now = Instant::now();
        auto participation = writeParticipation(scope, writer, *encryption, read, current, next, now);
        co_await participation;
        auto markers = writeMarkers(scope, *encryption, read, current, next, now);
        co_await markers;
        auto status = writeStatus(scope, *encryption, read, current, next, now);
        co_await status;
    };
    auto running = database->transaction(body);
    co_await running;
}

}  // namespace sorvantik
