#pragma once

#include <QString>

namespace sorvantik {

// The teacher's part in an imported lesson; stored by its name.
enum class LessonRole { activeTeacher, substitutedOut, substitutingSomeoneElse, infoOnly, unknown };

// "activeTeacher", …
QString nameOf(LessonRole role);
// The role of that name; unknown for any other text.
LessonRole lessonRoleFromName(const QString& name);

}  // namespace sorvantik
