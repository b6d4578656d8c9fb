/*
 * Derives a teacher's role by scanning the period's teacher elements once for three facts and then
 * ranking them. The cancelled and substitution flags matter only when none of the three holds.
 */
#include "packages/webuntis/mapping/lesson_role_resolver.h"

namespace sorvantik {

namespace {

// An empty id and "0" stand for no one, so neither counts as a different teacher.
bool namesSomeoneElse(const QString& id, const QString& personId)
{
    return !id.isEmpty() && id != u"0" && id != personId;
}

}  // namespace

LessonRole LessonRoleResolver::resolve(bool cancelled, bool substitution, const std::optional<QString>& personId,
                                       const QList<UntisTeacherParticipation>& teachers)
{
    if (!personId || personId->isEmpty()) {
        return LessonRole::unknown;
    }
    bool self = false;
    bool standingIn = false;
    bool replaced = false;
    for (const UntisTeacherParticipation& teacher : teachers) {
        if (teacher.id == *personId) {
            self = true;
            standingIn = standingIn || (teacher.orgid && namesSomeoneElse(*teacher.orgid, *personId));
        }
        // For person 7, id 9 with orgid 7 means replaced, while id 7 with orgid 9 means standing
        // in.
        replaced = replaced || (teacher.orgid == *personId && namesSomeoneElse(teacher.id, *personId));
    }
    // Standing in wins when different elements say both.
    if (standingIn) {
        return LessonRole::substitutingSomeoneElse;
    }
    if (replaced) {
        return LessonRole::substitutedOut;
    }
    if (self) {
        return LessonRole::activeTeacher;
    }
    // Other teachers hold an ordinary lesson; an empty list falls through to substitutedOut.
    if (!cancelled && !substitution && !teachers.isEmpty()) {
        return LessonRole::infoOnly;
    }
    return LessonRole::substitutedOut;
}

}  // namespace sorvantik
