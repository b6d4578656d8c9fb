/*
 * Builds a time span whose start lies before its end and turns it into text and back. The
 * constructor enforces the order by throwing, while tryOf tests the same condition first and so
 * reports a bad pair as none. fromWire goes through tryOf, so unreadable times and a wrong order
 * end in the same FormatException.
 */
#include "packages/core/time/clock_span.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

const QChar kEnDash(0x2013);

}  // namespace

ClockSpan::ClockSpan(ClockTime start, ClockTime end)
    : m_start(start)
    , m_end(end)
{
    if (!(start < end)) {
        throw ArgumentError(QStringLiteral("Keine ClockSpan: ") + start.toString() + kEnDash + end.toString()
                            + QStringLiteral(" (Ende nicht nach Beginn)"));
    }
}

std::optional<ClockSpan> ClockSpan::tryOf(std::optional<ClockTime> start, std::optional<ClockTime> end)
{
    if (!start || !end || !(*start < *end)) {
        return std::nullopt;
    }
    return ClockSpan(*start, *end);
}

ClockSpan ClockSpan::fromWire(const QString& text)
{
    // A second hyphen gives three pieces and is refused; "745-830" is read like "07:45-08:30".
    const QStringList pieces = text.split(u'-');
    if (pieces.size() == 2) {
        if (auto span = tryOf(ClockTime::tryParse(pieces[0]), ClockTime::tryParse(pieces[1]))) {
            return *span;
        }
    }
    throw FormatException(QStringLiteral("ClockSpan: unlesbares Inneres \"") + text + u'"', text);
}

QString ClockSpan::toWire() const
{
    return m_start.toString() + u'-' + m_end.toString();
}

QString ClockSpan::label() const
{
    return m_start.toString() + kEnDash + m_end.toString();
}

QString ClockSpan::toString() const
{
    return QStringLiteral("ClockSpan(") + label() + u')';
}

}  // namespace sorvantik
