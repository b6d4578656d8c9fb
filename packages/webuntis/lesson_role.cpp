/*
 * Turns a lesson role into its stored name and back through one shared table, so the two
 * directions agree.
 */
#include "packages/webuntis/lesson_role.h"

#include <array>

namespace sorvantik {

namespace {

// The order must match the LessonRole enumerators, because positions are cast to roles and back:
// index 1 is substitutedOut.
constexpr std::array<const char16_t*, 5> kNames{u"activeTeacher", u"substitutedOut", u"substitutingSomeoneElse",
                                                u"infoOnly", u"unknown"};

}  // namespace

QString nameOf(LessonRole role)
{
    return QString::fromUtf16(kNames[static_cast<std::size_t>(role)]);
}

LessonRole lessonRoleFromName(const QString& name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == QStringView(kNames[i])) {
            return static_cast<LessonRole>(i);
        }
    }
    return LessonRole::unknown;
}

}  // namespace sorvantik
