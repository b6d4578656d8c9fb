/*
 * Picks the text shown for a lesson's class and subject from the first filled field in a fixed
 * order of fallbacks.
 */
#include "app/features/timetable/lesson_naming.h"

namespace sorvantik {

namespace {

// An empty text counts as absent, so a field that is set but blank does not stop the fallback from
// reaching the next one.
bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

}  // namespace

QString LessonNaming::displayClassName(const QString& className, const std::optional<QString>& roomName)
{
    if (!className.isEmpty()) {
        return className;
    }
    return present(roomName) ? *roomName : QString();
}

QString LessonNaming::displaySubjectName(const QString& subject, const std::optional<QString>& substText,
                                         const std::optional<QString>& infoText)
{
    if (!subject.isEmpty()) {
        return subject;
    }
    if (present(substText)) {
        return *substText;
    }
    if (present(infoText)) {
        return *infoText;
    }
    return QStringLiteral("Raumbuchung");
}

}  // namespace sorvantik
