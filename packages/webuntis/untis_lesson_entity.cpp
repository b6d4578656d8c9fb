/*
 * Compares and hashes imported lessons. contentEquals looks only at the fields listed in
 * content(), while qHash also takes in classId, isPrimary and updatedAt, in line with the
 * defaulted operator==.
 */
#include "packages/webuntis/untis_lesson_entity.h"

#include <QHashFunctions>

#include <tuple>

namespace sorvantik {

namespace {

// Ties references instead of copying, so the result must not outlive the entity. A new field that
// comes from WebUntis has to be added here, or contentEquals misses its changes.
auto content(const UntisLessonEntity& l)
{
    return std::tie(l.id, l.date, l.timeSpan, l.isCancelled, l.isChanged, l.isExam, l.isAdditional, l.isEvent, l.lsType,
                    l.role, l.isSubstitution, l.infoText, l.substText, l.untisClassId, l.untisSubjectId, l.className,
                    l.subjectName, l.roomName, l.externalId);
}

template<typename T>
size_t hashOf(const std::optional<T>& value, size_t seed)
{
    // An absent value still mixes in the seed, so absent fields hashed with different seeds do not
    // cancel out.
    return value ? ::qHash(*value, seed) : seed ^ 0x9e3779b9u;
}

size_t hashOf(const std::optional<ClockSpan>& span, size_t seed)
{
    return span ? qHashMulti(seed, span->start().minutes(), span->end().minutes()) : seed ^ 0x9e3779b9u;
}

}  // namespace

bool UntisLessonEntity::contentEquals(const UntisLessonEntity& other) const
{
    return content(*this) == content(other);
}

size_t qHash(const UntisLessonEntity& l, size_t seed) noexcept
{
    // Exclusive or cancels equal terms: with one seed for both, isCancelled and isChanged would
    // contribute nothing whenever they are equal. The seed offsets keep such fields apart.
    return ::qHash(l.id, seed) ^ hashOf(l.classId, seed) ^ ::qHash(l.date.epochDays(), seed) ^ hashOf(l.timeSpan, seed)
           ^ ::qHash(l.isCancelled, seed) ^ ::qHash(l.isChanged, seed + 1) ^ ::qHash(l.isExam, seed + 2)
           ^ ::qHash(l.isAdditional, seed + 3) ^ ::qHash(l.isEvent, seed + 4) ^ hashOf(l.lsType, seed)
           ^ ::qHash(static_cast<int>(l.role), seed) ^ ::qHash(l.isSubstitution, seed + 5)
           ^ ::qHash(l.isPrimary, seed + 6) ^ hashOf(l.infoText, seed + 1) ^ hashOf(l.substText, seed + 2)
           ^ hashOf(l.untisClassId, seed) ^ hashOf(l.untisSubjectId, seed + 1) ^ hashOf(l.className, seed + 3)
           ^ hashOf(l.subjectName, seed + 4) ^ hashOf(l.roomName, seed + 5) ^ hashOf(l.externalId, seed + 2)
           ^ ::qHash(l.updatedAt.epochMicros(), seed);
}

}  // namespace sorvantik
