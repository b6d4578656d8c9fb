/*
 * Converts imported lessons between the domain entity and the database row, encrypting on the way
 * in and decrypting on the way out. Each encrypted column goes through seal or open with its
 * member pointer as template argument, from which the crypto context is made together with the
 * lesson's id. A value opens only under the context it was sealed with, so both directions must
 * name the same member for the same column. Null passes through both ways without encryption.
 */
#include "app/core/webuntis/untis_lesson_mapper.h"

#include "app/core/database/tables/field_id_of.h"

namespace sorvantik {

namespace {

using db::UntisLesson;
using db::UntisLessonsTable;

// Each member gets its own instantiation and with it its own static field id, initialized once
// even when several threads decode.
template<auto Member>
FieldCryptoContext contextOf(const QString& lessonId)
{
    // Made once: a week's rows open eight fields each.
    static const FieldId field = fieldIdOf<UntisLessonsTable, Member>();
    return FieldCryptoContext{lessonId, field};
}

// Null stays null instead of becoming encrypted text, so SQL can still test an encrypted column
// with IS NOT NULL, as the query for importable classes does. An empty but present string is
// encrypted like any other.
template<auto Member>
std::optional<QString> seal(const DataEncryptionService& encryption, const QString& id,
                            const std::optional<QString>& value)
{
    if (!value) {
        return std::nullopt;
    }
    return encryption.encryptField(*value, contextOf<Member>(id));
}

template<auto Member>
std::optional<QString> open(const DataEncryptionService& encryption, const QString& id,
                            const std::optional<QString>& cipherText)
{
    if (!cipherText) {
        return std::nullopt;
    }
    return encryption.decryptField(*cipherText, contextOf<Member>(id));
}

}  // namespace

// The entity's classId and isPrimary are not written: they belong to the class link, which the
// view supplies on reading.
db::UntisLesson UntisLessonMapper::toRow(const UntisLessonEntity& lesson) const
{
    const DataEncryptionService& e = *m_encryption;
    const QString& id = lesson.id;
    std::optional<QString> span;
    if (lesson.timeSpan) {
        span = lesson.timeSpan->toWire();
    }
    // The values are matched to the row's fields by position. The neighbouring flags share a type,
    // so swapping two of them would compile and store them in the wrong columns.
    return UntisLesson{id,
                       lesson.date,
                       seal<&UntisLesson::encryptedTimeSpan>(e, id, span),
                       lesson.isCancelled,
                       lesson.isChanged,
                       lesson.isExam,
                       lesson.isAdditional,
                       lesson.isEvent,
                       seal<&UntisLesson::encryptedLsType>(e, id, lesson.lsType),
                       lesson.isSubstitution,
                       seal<&UntisLesson::encryptedRole>(e, id, nameOf(lesson.role)),
                       seal<&UntisLesson::encryptedInfoText>(e, id, lesson.infoText),
                       seal<&UntisLesson::encryptedSubstText>(e, id, lesson.substText),
                       lesson.untisClassId,
                       lesson.untisSubjectId,
                       seal<&UntisLesson::encryptedClassName>(e, id, lesson.className),
                       seal<&UntisLesson::encryptedSubjectName>(e, id, lesson.subjectName),
                       seal<&UntisLesson::encryptedRoomName>(e, id, lesson.roomName),
                       lesson.externalId,
                       lesson.updatedAt};
}

// Leaves classId and isPrimary at the entity's defaults; the overload for view rows fills them in
// afterwards.
UntisLessonEntity UntisLessonMapper::decode(const db::UntisLesson& row) const
{
    const DataEncryptionService& e = *m_encryption;
    const QString& id = row.id;
    UntisLessonEntity lesson;
    lesson.id = id;
    lesson.date = row.date;
    // A null column leaves timeSpan unset; such a lesson later gets no place in the day's slots.
    if (const auto span = open<&UntisLesson::encryptedTimeSpan>(e, id, row.encryptedTimeSpan)) {
        lesson.timeSpan = ClockSpan::fromWire(*span);
    }
    lesson.isCancelled = row.isCancelled;
    lesson.isChanged = row.isChanged;
    lesson.isExam = row.isExam;
    lesson.isAdditional = row.isAdditional;
    lesson.isEvent = row.isEvent;
    lesson.lsType = open<&UntisLesson::encryptedLsType>(e, id, row.encryptedLsType);
    lesson.isSubstitution = row.isSubstitution;
    // Without a stored role the entity keeps its default role.
    if (const auto role = open<&UntisLesson::encryptedRole>(e, id, row.encryptedRole)) {
        lesson.role = lessonRoleFromName(*role);
    }
    lesson.infoText = open<&UntisLesson::encryptedInfoText>(e, id, row.encryptedInfoText);
    lesson.substText = open<&UntisLesson::encryptedSubstText>(e, id, row.encryptedSubstText);
    lesson.untisClassId = row.untisClassId;
    lesson.untisSubjectId = row.untisSubjectId;
    lesson.className = open<&UntisLesson::encryptedClassName>(e, id, row.encryptedClassName);
    lesson.subjectName = open<&UntisLesson::encryptedSubjectName>(e, id, row.encryptedSubjectName);
    lesson.roomName = open<&UntisLesson::encryptedRoomName>(e, id, row.encryptedRoomName);
    lesson.externalId = row.externalId;
    lesson.updatedAt = row.updatedAt;
    return lesson;
}

UntisLessonEntity UntisLessonMapper::decode(const db::MappedUntisLessonsViewData& row) const
{
    // The cast selects the overload for plain rows; without it this method would call itself
    // without end.
    UntisLessonEntity lesson = decode(static_cast<const db::UntisLesson&>(row));
    lesson.classId = row.classId;
    // A row without a linked class has no flag and counts as not primary.
    lesson.isPrimary = row.isPrimary.value_or(false);
    return lesson;
}

}  // namespace sorvantik
