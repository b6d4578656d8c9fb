/*
 * Builds the texts of an imported day entry and its hash. The class and subject lines come from
 * LessonNaming, label joins them with the times, and toString puts the date in front of that
 * label.
 */
#include "app/features/timetable/untis_day_entry.h"

#include "app/features/timetable/lesson_naming.h"
#include "app/features/timetable/optional_hash.h"

#include <QStringList>

namespace sorvantik {

QString UntisDayEntry::displayClassName() const
{
    return LessonNaming::displayClassName(className, roomName);
}

QString UntisDayEntry::displaySubjectName() const
{
    return LessonNaming::displaySubjectName(subject, substText, infoText);
}

QString UntisDayEntry::label() const
{
    QStringList parts{timeSpan.label()};
    const QString classLine = displayClassName();
    // An empty class line is left out, so no doubled separator appears: "13:45–15:15 · Physik".
    if (!classLine.isEmpty()) {
        parts.append(classLine);
    }
    parts.append(displaySubjectName());
    return parts.join(QStringLiteral(" · "));
}

QString UntisDayEntry::toString() const
{
    return QStringLiteral("UntisDayEntry(") + date.toIso() + u' ' + label() + u')';
}

size_t qHash(const UntisDayEntry& e, size_t seed)
{
    // Covers the same fields as the defaulted comparison, with the time span taken as its start
    // and end minutes.
    return qHashMulti(seed, e.date.epochDays(), e.timeSpan.start().minutes(), e.timeSpan.end().minutes(), e.className,
                      e.subject, optionalHash(e.roomName), optionalHash(e.substText), optionalHash(e.infoText),
                      e.isCancelled, optionalHash(e.lsType));
}

}  // namespace sorvantik
