/*
 * Turns a Retry-After header into a duration, and a duration into text for exception messages.
 */
#include "app/core/network/retry_after.h"

#include <QRegularExpression>

namespace sorvantik {

std::optional<Instant::Duration> parseRetryAfter(const std::optional<QByteArray>& header)
{
    if (!header) {
        return std::nullopt;
    }
    static const QRegularExpression kWhole(QStringLiteral("^\\d+$"));
    const QString text = QString::fromLatin1(*header).trimmed();
    // Ten digits at most keep both the conversion and the multiplication by 1000 below well inside
    // 64 bits.
    if (!kWhole.match(text).hasMatch() || text.size() > 10) {
        return std::nullopt;
    }
    const qint64 seconds = text.toLongLong();
    // 2147483 seconds give 2147483000 and pass; 2147484 give 2147484000 and are refused.
    if (seconds * 1000 > 2147483647) {
        return std::nullopt;
    }
    return std::chrono::seconds(seconds);
}

QString waitingTimeText(const std::optional<Instant::Duration>& waitingTime)
{
    if (!waitingTime) {
        return QStringLiteral("ohne Wartezeit");
    }
    // The count is in microseconds: 3725000500 gives 3725 seconds and 500 left over, so
    // "1:02:05.000500".
    const qint64 micros = waitingTime->count();
    const qint64 totalSeconds = micros / 1000000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(totalSeconds / 3600)
        .arg(totalSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'))
        .arg(micros % 1000000, 6, 10, QLatin1Char('0'));
}

}  // namespace sorvantik
