/*
 * Gives lesson tiles their text, link and hash; the names shown are left to LessonNaming.
 */
#include "app/features/timetable/timetable_lesson_ui_model.h"

#include "app/features/timetable/lesson_naming.h"
#include "app/features/timetable/optional_hash.h"

namespace sorvantik {

QString toString(LessonSource source)
{
    return source == LessonSource::manual ? QStringLiteral("LessonSource.manual")
                                          : QStringLiteral("LessonSource.untis");
}

std::optional<QString> TimetableLesson::linkedClassId() const
{
    // An empty id counts as no link, so such tiles are compared by name and not by a shared empty
    // id.
    if (schoolClass && !schoolClass->id.isEmpty()) {
        return schoolClass->id;
    }
    return std::nullopt;
}

QString TimetableLesson::displayClassName() const
{
    return LessonNaming::displayClassName(className, roomName);
}

QString TimetableLesson::displaySubjectName() const
{
    return LessonNaming::displaySubjectName(subject, substText, infoText);
}

// Covers the fields that the defaulted comparison uses. A field may be hashed only if it is
// compared too, or equal lessons could get different hashes.
size_t qHash(const TimetableLesson& l, size_t seed)
{
    // The flags are hashed first and their result seeds the second call.
    const size_t flags = qHashMulti(seed, l.isCancelled, l.isChanged, l.isExam, l.isAdditional, l.isEvent,
                                    l.isSubstitutedOut, l.isSubstitution, l.isSubstitutingOther, l.isPrimary);
    const std::optional<qint64> day = l.date ? std::optional<qint64>(l.date->epochDays()) : std::nullopt;
    return qHashMulti(flags, l.className, l.subject, l.period, l.periodCount, optionalHash(l.lsType),
                      optionalHash(l.infoText), optionalHash(l.substText), optionalHash(l.roomName), optionalHash(day),
                      int(l.source), optionalHash(l.classId), optionalHash(l.untisClassId),
                      optionalHash(l.untisSubjectId), optionalHash(l.schoolClass), optionalHash(l.schedule));
}

}  // namespace sorvantik
