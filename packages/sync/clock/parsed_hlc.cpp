/*
 * Writes clock texts, reads them back and orders them. Comparison works on the parsed parts, not
 * on the raw text.
 */
#include "packages/sync/clock/parsed_hlc.h"

#include <QStringList>

namespace sorvantik {

QString formatHlc(Instant instant, int64_t counter, const QString& clientId)
{
    // toIso writes three or six fraction digits and a closing "Z".
    QString time = instant.toIso();
    // The "Z" is taken off so the fraction can be padded: "05.123Z" becomes "05.123" and then
    // "05.123000".
    time.chop(1);
    const qsizetype dot = time.lastIndexOf(u'.');
    time = time.left(dot + 1) + time.mid(dot + 1).leftJustified(6, u'0');
    return time + QStringLiteral("Z_") + QString::number(counter).rightJustified(4, u'0') + u'_' + clientId;
}

ParsedHlc ParsedHlc::parse(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) {
        return epoch();
    }
    // The first "Z_" ends the time, so a client id that itself contains "Z_" stays whole.
    const qsizetype mark = text->indexOf(QStringLiteral("Z_"));
    if (mark < 0) {
        const auto time = Instant::tryParseIso(*text);
        return time ? ParsedHlc{*time, 0, QString()} : epoch();
    }
    const auto time = Instant::tryParseIso(text->left(mark) + u'Z');
    if (!time) {
        return epoch();
    }
    // split yields at least one part, so takeFirst has an element. "0003_dev_1" gives counter 3,
    // and the rest is joined again to the node "dev_1".
    QStringList parts = text->mid(mark + 2).split(u'_');
    bool isNumber = false;
    // A counter that is no number, or too long for 64 bits, reads as 0.
    const int64_t counter = parts.takeFirst().toLongLong(&isNumber, 10);
    return ParsedHlc{*time, isNumber ? counter : 0, parts.join(u'_')};
}

int ParsedHlc::compareTo(const ParsedHlc& other) const
{
    if (time != other.time) {
        return time < other.time ? -1 : 1;
    }
    if (counter != other.counter) {
        return counter < other.counter ? -1 : 1;
    }
    const int byNode = QString::compare(node, other.node, Qt::CaseSensitive);
    return byNode < 0 ? -1 : (byNode > 0 ? 1 : 0);
}

std::optional<QString> newestClock(const QList<QString>& texts)
{
    std::optional<QString> newest;
    ParsedHlc newestParsed;
    for (const QString& text : texts) {
        const ParsedHlc clock = ParsedHlc::parse(text);
        // Without the test for none, a list of unreadable texts would return nothing, as no epoch
        // clock beats the initial one.
        if (!newest || clock.compareTo(newestParsed) > 0) {
            newest = text;
            newestParsed = clock;
        }
    }
    return newest;
}

}  // namespace sorvantik
