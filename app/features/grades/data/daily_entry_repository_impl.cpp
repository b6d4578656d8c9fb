#include "app/features/grades/data/daily_entry_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/grades_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/utils/tolerant_row_map.h"
#include "app/features/grades/data/unreadable_row.h"
#include "packages/class_register/grades/grade_lookup.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "packages/schema/student_events_table.h"

namespace sorvantik {

namespace {

const FieldId valueField = fieldIdOf<db::GradesTable, &db::Grade::encryptedValue>();
const FieldId noteField = fieldIdOf<db::GradesTable, &db::Grade::encryptedNote>();
const FieldId absenceField = fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedAbsenceType>();
const FieldId lateField = fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedLateMinutes>();
const QString dayWhere = QStringLiteral("student_id = ? AND date = ?");

// The day as stored, kept only during one mutation.
struct DayRead
{
    std::optional<GradeEntity> participation;
    // A participation row that did not decode: its id and why.
    std::optional<std::pair<QString, std::exception_ptr>> unreadableParticipation;
    QList<db::StudentEvent> events;
    std::optional<db::DailyStudentStatus> status;
    bool statusDamaged = false;
};

std::optional<QString> cipherOr(const DataEncryptionService& encryption, const std::optional<QString>& text,
                                const FieldCryptoContext& context)
{
    return text ? std::optional<QString>(encryption.encryptField(*text, context)) : std::nullopt;
}

std::optional<QString> cipherOr(const DataEncryptionService& encryption, const std::optional<Decimal>& value,
                                const FieldCryptoContext& context)
{
    return value ? encryption.encryptFieldDouble(value->toDouble(), context) : std::nullopt;
}

}  // namespace

DailyEntryRepositoryImpl::DailyEntryRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
    , m_mapper(std::make_shared<GradeMapper>(m_encryption))
    , m_markers(m_encryption)
{
}

QCoro::Task<void> DailyEntryRepositoryImpl::mutate(QString studentId, CalendarDay date, Change change)
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    const std::shared_ptr<GradeMapper> mapper = m_mapper;
    const GradeScaleMarkerSource markers = m_markers;
    const QString day = date.toIso();

    auto body = [&](DbScope& scope) -> QCoro::Task<void> {
        DayRead read;
        auto readingGrades = selectRows<db::GradesTable>(scope, dayWhere + QStringLiteral(" AND assessment_id IS NULL"),
                                                         sqlArgs(studentId, day));
        const QList<db::Grade> gradeRows = co_await readingGrades;
        QList<GradeEntity> grades;
        RowSkipTally tally(QStringLiteral("grades"));
        for (const db::Grade& row : gradeRows) {
            try {
                grades.append(mapper->fromRow(row));
            } catch (...) {
                read.unreadableParticipation.emplace(row.id, std::current_exception());
                tally.skipped(row.id, std::current_exception());
            }
        }
        tally.finish();
        read.participation = GradeLookup::daily(grades);
        auto readingEvents = selectRows<db::StudentEventsTable>(scope, dayWhere, sqlArgs(studentId, day));
        read.events = co_await readingEvents;
        auto readingStatus = selectRows<db::DailyStudentStatusesTable>(
            scope, dayWhere + QStringLiteral(" ORDER BY updated_at DESC"), sqlArgs(studentId, day));
        const QList<db::DailyStudentStatus> statuses = co_await readingStatus;
        if (!statuses.isEmpty()) {
            read.status = statuses.first();
        }

        QList<StudentEventType> markerTypes;
        for (const db::StudentEvent& event : std::as_const(read.events)) {
            if (std::optional<StudentEventType> type = StudentEventRegistry::tryFromId(event.eventType)) {
                markerTypes.append(*type);
            }
        }
        std::optional<AbsenceType> absence;
        std::optional<double> lateMinutes;
        if (read.status) {
            const QString& statusId = read.status->id;
            try {
                if (read.status->encryptedAbsenceType) {
                    absence = AbsenceRegistry::fromId(encryption->decryptField(
                        *read.status->encryptedAbsenceType, FieldCryptoContext{statusId, absenceField}));
                }
                lateMinutes = encryption->decryptFieldDouble(read.status->encryptedLateMinutes,
                                                             FieldCryptoContext{statusId, lateField});
            } catch (...) {
                allowOverwriteOfUnreadable(std::current_exception(),
                                           QStringLiteral("Die gespeicherte Abwesenheit dieses Tages"));
                read.statusDamaged = true;
                absence.reset();
                lateMinutes.reset();
            }
        }
        const DailyEntry current(studentId, date, read.participation ? read.participation->value : std::nullopt,
                                 read.participation ? read.participation->note : std::nullopt, markerTypes, absence,
                                 lateMinutes);
        const DailyEntry next = change(current);
        const Instant now = Instant::now();

        // The participation.
        if (next.value() != current.value() || next.note() != current.note()) {
            const bool valueChanged = next.value() != current.value();
            const bool empty = !next.value() && !next.note();
            if (read.participation) {
                const QString& id = read.participation->id;
                if (empty) {
                    auto removing = scope.remove(QStringLiteral("DELETE FROM grades WHERE id = ?"), id);
                    co_await removing;
                } else {
                    db::GradesCompanion update;
                    if (valueChanged) {
                        update.set<&db::Grade::encryptedValue>(
                            cipherOr(*encryption, next.value(), FieldCryptoContext{id, valueField}));
                        if (next.value()) {
                            auto marking = markers.markerFor(scope, studentId, std::nullopt);
                            const QString marker = co_await marking;
                            if (read.participation->gradingSystemId != marker) {
                                update.set<&db::Grade::gradingSystemId>(marker);
                            }
                        }
                    }
                    if (next.note() != current.note()) {
                        update.set<&db::Grade::encryptedNote>(
                            cipherOr(*encryption, next.note(), FieldCryptoContext{id, noteField}));
                    }
                    update.set<&db::Grade::updatedAt>(now);
                    auto updating = updateCompanion(scope, update, QStringLiteral("id = ?"), sqlArgs(id));
                    co_await updating;
                }
            } else if (!empty) {
                auto marking = markers.markerFor(scope, studentId, std::nullopt);
                const QString marker = co_await marking;
                if (read.unreadableParticipation) {
                    // Refuses rows that may become readable; a damaged one is written whole.
                    allowOverwriteOfUnreadable(read.unreadableParticipation->second,
                                               QStringLiteral("Die gespeicherte Mitarbeitsnote dieses Tages"));
                    const QString& id = read.unreadableParticipation->first;
                    db::GradesCompanion update;
                    update.set<&db::Grade::encryptedValue>(
                        cipherOr(*encryption, next.value(), FieldCryptoContext{id, valueField}));
                    update.set<&db::Grade::encryptedNote>(
                        cipherOr(*encryption, next.note(), FieldCryptoContext{id, noteField}));
                    update.set<&db::Grade::gradingSystemId>(marker);
                    update.set<&db::Grade::updatedAt>(now);
                    auto updating = updateCompanion(scope, update, QStringLiteral("id = ?"), sqlArgs(id));
                    co_await updating;
                } else {
                    const QString id = encryption->deterministicId(RecordIdInput::dailyParticipation(studentId, day));
                    const db::Grade row{id,
                                        studentId,
                                        std::nullopt,
                                        date,
                                        marker,
                                        cipherOr(*encryption, next.value(), FieldCryptoContext{id, valueField}),
                                        cipherOr(*encryption, next.note(), FieldCryptoContext{id, noteField}),
                                        now};
                    auto inserting = insertRow<db::GradesTable>(scope, row);
                    co_await inserting;
                }
            }
        }

        // The markers.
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
        for (const db::StudentEvent& event : std::as_const(read.events)) {
            const std::optional<StudentEventType> type = StudentEventRegistry::tryFromId(event.eventType);
            if (type && removed.contains(*type)) {
                auto removing = scope.remove(QStringLiteral("DELETE FROM student_events WHERE id = ?"), event.id);
                co_await removing;
            }
        }
        for (const StudentEventType& marker : std::as_const(added)) {
            const db::StudentEvent row{
                encryption->deterministicId(RecordIdInput::studentEvent(studentId, day, marker.id)), studentId, date,
                marker.id, now};
            auto inserting = insertRow<db::StudentEventsTable>(scope, row);
            co_await inserting;
        }

        // The status.
        if (read.statusDamaged || next.absence() != current.absence() || next.lateMinutes() != current.lateMinutes()) {
            if (next.absence()) {
                const QString id = read.status
                                       ? read.status->id
                                       : encryption->deterministicId(RecordIdInput::dailyStatus(studentId, day));
                const QString absenceCipher =
                    encryption->encryptField(next.absence()->id(), FieldCryptoContext{id, absenceField});
                const std::optional<QString> lateCipher =
                    encryption->encryptFieldDouble(next.lateMinutes(), FieldCryptoContext{id, lateField});
                if (read.status) {
                    db::DailyStudentStatusesCompanion update;
                    update.set<&db::DailyStudentStatus::encryptedAbsenceType>(std::optional<QString>(absenceCipher));
                    update.set<&db::DailyStudentStatus::encryptedLateMinutes>(lateCipher);
                    update.set<&db::DailyStudentStatus::updatedAt>(now);
                    auto updating = updateCompanion(scope, update, QStringLiteral("id = ?"), sqlArgs(id));
                    co_await updating;
                } else {
                    const db::DailyStudentStatus row{id, studentId, date, absenceCipher, lateCipher, now};
                    auto inserting = insertRow<db::DailyStudentStatusesTable>(scope, row);
                    co_await inserting;
                }
            } else if (read.status) {
                auto removing =
                    scope.remove(QStringLiteral("DELETE FROM daily_student_statuses WHERE id = ?"), read.status->id);
                co_await removing;
            }
        }
    };
    auto running = database->transaction(body);
    co_await running;
}

}  // namespace sorvantik
