#pragma once

#include "packages/webuntis/lesson_role.h"
#include "packages/webuntis/mapping/untis_teacher_participation.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

class LessonRoleResolver
{
public:
    // The teacher's role from the period's teacher elements; ids are compared as texts. Without
    // a person id the role is unknown.
    static LessonRole resolve(bool cancelled, bool substitution, const std::optional<QString>& personId,
                              const QList<UntisTeacherParticipation>& teachers);
};

}  // namespace sorvantik
