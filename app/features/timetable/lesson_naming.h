#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// How a lesson tile and a day-row entry name what they show when WebUntis left the class or the
// subject out (a room booking, a supervision).
struct LessonNaming
{
    // The class, else the room, else nothing.
    static QString displayClassName(const QString& className, const std::optional<QString>& roomName);
    // The subject, else the substitution text, else the info text, else "Raumbuchung".
    static QString displaySubjectName(const QString& subject, const std::optional<QString>& substText,
                                      const std::optional<QString>& infoText);
};

}  // namespace sorvantik
