/*
 * Looks up and describes the durations offered from one start period. An option's block decides
 * everything here: without one the duration may be chosen, with one it is listed only to explain
 * the limit. The lookups scan the short list each time and hold no state of their own.
 */
#include "packages/timetable/lesson_span_options.h"

#include <QHashFunctions>
#include <QStringList>

namespace sorvantik {

QString LessonSpanOption::timeLabel() const
{
    if (!startTime || !endTime) {
        return {};
    }
    return startTime->toString() + u'–' + endTime->toString();
}

QString LessonSpanOption::toString() const
{
    QString text = QStringLiteral("LessonSpanOption(") + QString::number(count);
    if (block) {
        // Qualified because the member toString hides the free function for SpanBlock inside this
        // class.
        text += QStringLiteral(", ") + sorvantik::toString(*block);
    }
    return text + u')';
}

std::optional<LessonSpanOption> LessonSpanOptions::option(int count) const
{
    for (const LessonSpanOption& each : options) {
        if (each.count == count) {
            return each;
        }
    }
    return std::nullopt;
}

bool LessonSpanOptions::isAllowed(int count) const
{
    const auto found = option(count);
    // A duration missing from the list counts as not allowed, just like a blocked one.
    return found && found->isAllowed();
}

QList<LessonSpanOption> LessonSpanOptions::allowed() const
{
    QList<LessonSpanOption> result;
    for (const LessonSpanOption& each : options) {
        if (each.isAllowed()) {
            result.append(each);
        }
    }
    return result;
}

int LessonSpanOptions::maxAllowed() const
{
    // Compares counts instead of taking the last entry, since the last one may be the blocked
    // duration.
    int highest = 0;
    for (const LessonSpanOption& each : options) {
        if (each.isAllowed()) {
            highest = std::max(highest, each.count);
        }
    }
    return highest;
}

std::optional<SpanBlock> LessonSpanOptions::firstBlock() const
{
    for (const LessonSpanOption& each : options) {
        if (each.block) {
            return each.block;
        }
    }
    return std::nullopt;
}

QString LessonSpanOptions::toString() const
{
    QStringList texts;
    for (const LessonSpanOption& each : options) {
        texts.append(each.toString());
    }
    return QStringLiteral("LessonSpanOptions(") + QString::number(startPeriod) + QStringLiteral(".: [")
           + texts.join(QStringLiteral(", ")) + QStringLiteral("])");
}

size_t qHash(const LessonSpanOption& option, size_t seed) noexcept
{
    // A missing time enters the hash as -1, and a missing block leaves the seed as it is. Whatever
    // is hashed here also takes part in operator==, so equal options hash alike.
    seed = qHashMulti(seed, option.count, option.startTime ? option.startTime->minutes() : -1,
                      option.endTime ? option.endTime->minutes() : -1);
    return option.block ? qHash(*option.block, seed) : seed;
}

size_t qHash(const LessonSpanOptions& options, size_t seed) noexcept
{
    // The global qHash must be named explicitly: the overloads in this namespace hide it, and an
    // int argument brings no namespace to search.
    return qHashRange(options.options.begin(), options.options.end(), ::qHash(options.startPeriod, seed));
}

}  // namespace sorvantik
