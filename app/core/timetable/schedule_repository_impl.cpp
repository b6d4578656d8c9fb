/*
 * Stores a class's lessons with period and duration encrypted, and hands them out decrypted. Reads
 * and watches go through the same decoding, which throws on the first bad row instead of leaving
 * it out. Changes run in one transaction: the stored lessons are read, the caller's decision
 * function turns them into a set of changes, and the resulting statements are applied as one
 * batch.
 */
#include "app/core/timetable/schedule_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tables/field_id_of.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/watch/watch_guard.h"
#include "packages/core/app_error.h"
#include "packages/schema/calendar_date_converter.h"

#include <QHash>
#include <QUuid>

#include <algorithm>

namespace sorvantik {

namespace {

// Together with the row's id, the field forms the context for a cipher text. Reading must pass the
// same pair that writing used.
const FieldId periodField = fieldIdOf<db::SchedulesTable, &db::Schedule::period>();
const FieldId durationField = fieldIdOf<db::SchedulesTable, &db::Schedule::duration>();

// Decrypts a field and accepts nothing but plain decimal digits that fit an int.
int decodeNumber(const DataEncryptionService& encryption, const QString& cipherText, const QString& id,
                 const FieldId& field)
{
    const QString text = encryption.decryptField(cipherText, FieldCryptoContext{id, field});
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt takes surrounding blanks and a sign; a stored number is plain digits.
    const bool digitsOnly =
        !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // Both checks are needed: "+3" and " 3" convert but are not digits only, while "99999999999"
    // is digits only but overflows. An empty text fails as well.
    if (!ok || !digitsOnly) {
        // The decrypted text stays out of the message: it is the teacher's data.
        throw FormatException(field.text() + QStringLiteral(" von schedules[\"") + id
                              + QStringLiteral("\"] ist keine Zahl"));
    }
    return value;
}

QString encodeNumber(const DataEncryptionService& encryption, int value, const QString& id, const FieldId& field)
{
    return encryption.encryptField(QString::number(value), FieldCryptoContext{id, field});
}

// Takes the class from the argument and makes a new id, so the id, class and time of change in the
// given lesson are ignored.
db::Schedule newRow(const DataEncryptionService& encryption, const QString& classId, const ScheduleEntity& lesson,
                    Instant now)
{
    // The id has to exist before the numbers are encrypted, because it is part of their context.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return db::Schedule{id,
                        classId,
                        lesson.dayOfWeek,
                        lesson.intervalWeeks,
                        encodeNumber(encryption, lesson.period, id, periodField),
                        encodeNumber(encryption, lesson.duration, id, durationField),
                        lesson.validity.start(),
                        lesson.validity.end(),
                        now,
                        lesson.isManualOverride};
}

// The columns of stored that differ from wanted; none when nothing changes.
std::optional<SqlStatement> updateOf(const DataEncryptionService& encryption, const ScheduleEntity& stored,
                                     const ScheduleEntity& wanted, Instant now)
{
    const QString& id = stored.id;
    db::SchedulesCompanion changes;
    bool any = false;
    if (wanted.dayOfWeek != stored.dayOfWeek) {
        changes.set<&db::Schedule::dayOfWeek>(wanted.dayOfWeek);
        any = true;
    }
    // The decrypted numbers are compared, not the cipher texts, so a number is encrypted again
    // only when it really changed.
    if (wanted.period != stored.period) {
        changes.set<&db::Schedule::period>(encodeNumber(encryption, wanted.period, id, periodField));
        any = true;
    }
    if (wanted.duration != stored.duration) {
        changes.set<&db::Schedule::duration>(encodeNumber(encryption, wanted.duration, id, durationField));
        any = true;
    }
    if (wanted.validity.start() != stored.validity.start()) {
        changes.set<&db::Schedule::validFrom>(wanted.validity.start());
        any = true;
    }
    if (wanted.validity.end() != stored.validity.end()) {
        changes.set<&db::Schedule::validUntil>(wanted.validity.end());
        any = true;
    }
    if (wanted.intervalWeeks != stored.intervalWeeks) {
        changes.set<&db::Schedule::intervalWeeks>(wanted.intervalWeeks);
        any = true;
    }
    if (wanted.isManualOverride != stored.isManualOverride) {
        changes.set<&db::Schedule::isManualOverride>(wanted.isManualOverride);
        any = true;
    }
    // Checked before the time of change is set; otherwise every unchanged lesson would produce a
    // write just for its new time.
    if (!any) {
        return std::nullopt;
    }
    changes.set<&db::Schedule::updatedAt>(now);
    return updateCompanionStatement<db::SchedulesTable>(changes, QStringLiteral("id = ?"), {id});
}

}  // namespace

ScheduleRepositoryImpl::ScheduleRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                               std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
{
}

ScheduleEntity ScheduleRepositoryImpl::decode(const DataEncryptionService& encryption, const db::Schedule& row)
{
    ScheduleEntity entity;
    entity.id = row.id;
    entity.classId = row.classId;
    entity.dayOfWeek = int(row.dayOfWeek);
    entity.period = decodeNumber(encryption, row.period, row.id, periodField);
    entity.duration = decodeNumber(encryption, row.duration, row.id, durationField);
    entity.validity = DaySpan(row.validFrom, row.validUntil);
    entity.updatedAt = row.updatedAt;
    entity.isManualOverride = row.isManualOverride;
    entity.intervalWeeks = int(row.intervalWeeks);
    return entity;
}

QList<ScheduleEntity> ScheduleRepositoryImpl::decodeAll(const DataEncryptionService& encryption,
                                                        const QList<db::Schedule>& rows)
{
    QList<ScheduleEntity> schedules;
    schedules.reserve(rows.size());
    for (const db::Schedule& row : rows) {
        schedules.append(decode(encryption, row));
    }
    return schedules;
}

// Turns a watched query into a stream of complete, decoded lists. It starts listening to the rows
// when the returned stream is listened to. An error from the rows or from decoding is delivered
// once, and then the stream is closed.
Stream<QList<ScheduleEntity>> ScheduleRepositoryImpl::watchStrict(QString sql, QList<SqlValue> args)
{
    using Schedules = QList<ScheduleEntity>;
    // The stream can outlive the repository, so it holds the encryption service itself instead of
    // going through this object.
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    const Stream<QList<db::Schedule>> rows =
        watchTableGuarded<db::SchedulesTable>(*m_database, std::move(sql), std::move(args));
    return Stream<Schedules>::create([rows, encryption](StreamSink<Schedules> sink) -> std::function<void()> {
        // Created before listening so that the row callback can refer to it. The callback holds it
        // weakly: a strong pointer would let the subscription keep itself alive through its own
        // callback.
        auto subscription = std::make_shared<Subscription>();
        *subscription = rows.listen(
            [sink, encryption, weak = std::weak_ptr<Subscription>(subscription)](const QList<db::Schedule>& result) {
                std::optional<Schedules> schedules;
                try {
                    // Decoding is done in full before anything is passed on, so listeners never
                    // see part of a list.
                    schedules.emplace(decodeAll(*encryption, result));
                } catch (...) {
                    // A row that cannot be read ends the watch: no later list would be complete.
                    sink.addError(std::current_exception());
                    sink.close();
                    if (auto held = weak.lock()) {
                        held->cancel();
                    }
                    return;
                }
                sink.add(*schedules);
            },
            [sink](std::exception_ptr error) {
                sink.addError(std::move(error));
                sink.close();
            },
            [sink] { sink.close(); });
        // When the listener leaves, this cancels the watch on the rows. It also holds the strong
        // pointer that the weak one above depends on.
        return [subscription] { subscription->cancel(); };
    });
}

// Finds the lessons whose validity overlaps the span, both ends included, in the classes of one
// school year. For 2 to 8 September, a lesson valid from 1 August to 2 September is found: it
// begins by the 8th and ends no earlier than the 2nd. The span's end is therefore bound before its
// start. Only the columns of schedules are selected, so each row still fits the table's type
// despite the join.
Stream<QList<ScheduleEntity>> ScheduleRepositoryImpl::watchSchedulesForDateRange(DaySpan span, QString label)
{
    // Days as "YYYY-MM-DD" text order like the days.
    return watchStrict(QStringLiteral("SELECT schedules.* FROM schedules JOIN school_classes "
                                      "ON school_classes.id = schedules.class_id WHERE school_classes.school_year = ? "
                                      "AND schedules.valid_from <= ? AND schedules.valid_until >= ?"),
                       {label, CalendarDateConverter::toSql(span.end()), CalendarDateConverter::toSql(span.start())});
}

QCoro::Task<QList<ScheduleEntity>> ScheduleRepositoryImpl::getSchedulesForClass(QString classId)
{
    // Local copies, because the repository may be gone when the coroutine resumes.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto reading = selectRows<db::SchedulesTable>(*database, QStringLiteral("class_id = ?"), {classId});
    const QList<db::Schedule> rows = co_await reading;
    co_return decodeAll(*encryption, rows);
}

Stream<QList<ScheduleEntity>> ScheduleRepositoryImpl::watchAllSchedulesForClass(QString classId)
{
    return watchStrict(QStringLiteral("SELECT * FROM schedules WHERE class_id = ?"), {classId});
}

QCoro::Task<void> ScheduleRepositoryImpl::changeClassSchedules(QString classId, ScheduleDecision decide)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    // The captures refer to this function's own frame, which stays alive while it waits for the
    // transaction below. Reading inside the transaction lets the decision rest on the same state
    // its changes are applied to.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto reading = selectRows<db::SchedulesTable>(scope, QStringLiteral("class_id = ?"), {classId});
        const QList<db::Schedule> rows = co_await reading;
        // An unreadable lesson throws here, before any statement is built, so the class cannot be
        // changed until all its rows decode.
        const QList<ScheduleEntity> stored = decodeAll(*encryption, rows);
        const ScheduleChanges changes = decide(stored);
        if (changes.isEmpty()) {
            co_return;
        }
        QHash<QString, ScheduleEntity> byId;
        for (const ScheduleEntity& schedule : stored) {
            byId.insert(schedule.id, schedule);
        }
        // One time for the whole change, so all rows written together carry the same one.
        const Instant now = Instant::now();
        QList<SqlStatement> statements;
        for (const ScheduleEntity& wanted : changes.updates) {
            const auto found = byId.constFind(wanted.id);
            // An update for an id that is not among this class's lessons is skipped without an
            // error.
            if (found == byId.cend()) {
                continue;
            }
            // Each update is compared with the row as it was read, not with an earlier update in
            // the same list.
            if (std::optional<SqlStatement> update = updateOf(*encryption, *found, wanted, now)) {
                statements.append(std::move(*update));
            }
        }
        for (const ScheduleEntity& lesson : changes.inserts) {
            statements.append(insertStatement<db::SchedulesTable>(
                db::SchedulesTable::toColumns(newRow(*encryption, classId, lesson, now))));
        }
        for (const QString& id : changes.deletes) {
            statements.append(
                SqlStatement(StatementKind::remove, QStringLiteral("DELETE FROM schedules WHERE id = ?"), {id}));
        }
        // Still possible with changes at hand: updates that are equal to their stored rows, or
        // whose id was not found, add no statement.
        if (statements.isEmpty()) {
            co_return;
        }
        // The order is updates, inserts, deletes, so a lesson that is both updated and deleted
        // ends up deleted.
        auto applying = scope.batch(std::move(statements));
        co_await applying;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

}  // namespace sorvantik
