/*
 * Builds checked period spans, with their German labels, debug text and hash.
 */
#include "packages/timetable/lesson_span.h"

#include <QHashFunctions>

namespace sorvantik {

std::optional<LessonSpan> LessonSpan::tryOf(int first, int count)
{
    // The constructor is private, so this check is what keeps first and count at 1 or more, and
    // last() from falling below first().
    if (first < 1 || count < 1) {
        return std::nullopt;
    }
    return LessonSpan(first, count);
}

QString LessonSpan::labelFor(int count)
{
    switch (count) {
    case 1:
        return QStringLiteral("Einzelstunde");
    case 2:
        return QStringLiteral("Doppelstunde");
    default:
        return QString::number(count) + QStringLiteral(" Stunden");
    }
}

QString LessonSpan::toString() const
{
    return QStringLiteral("LessonSpan(") + QString::number(m_first) + QStringLiteral(".+") + QString::number(m_count)
           + u')';
}

size_t qHash(const LessonSpan& span, size_t seed) noexcept
{
    // Hashes the two fields that operator== compares, so equal spans hash alike.
    return qHashMulti(seed, span.first(), span.count());
}

}  // namespace sorvantik
