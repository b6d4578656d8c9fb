/*
 * Fails the login and the fetches with one shared message for the user. The co_return after each
 * throw is never reached but must stay: it makes the function a coroutine, so the exception is
 * kept in the task and surfaces when awaited, not at the call.
 */
#include "app/core/webuntis/untis_display_only_gateway.h"

#include "packages/webuntis/untis_gateway_exception.h"

namespace sorvantik {

const QString UntisDisplayOnlyGateway::kMessage =
    QStringLiteral("Den Stundenplan aus WebUntis holt die App auf iPhone, iPad, Android oder Mac. Einmal dort "
                   "verbunden, erscheint er überall – auch hier im Browser.");

QCoro::Task<void> UntisDisplayOnlyGateway::authenticate(QString, QString, QString, QString)
{
    throw UntisGatewayException(kMessage);
    co_return;
}

QCoro::Task<WebUntisMetadata> UntisDisplayOnlyGateway::fetchMetadata(QString, QString, std::optional<qint64>)
{
    throw UntisGatewayException(kMessage);
    co_return WebUntisMetadata{};
}

QCoro::Task<MappedUntisTimetable> UntisDisplayOnlyGateway::fetchTimetable(QString, QString, CalendarDay, CalendarDay,
                                                                          WebUntisMetadata)
{
    throw UntisGatewayException(kMessage);
    co_return MappedUntisTimetable{};
}

QCoro::Task<UntisSchoolYearDates> UntisDisplayOnlyGateway::getSchoolYearDates(QString, QString, int)
{
    throw UntisGatewayException(kMessage);
    // Never delivered; the one-day span only satisfies the return type.
    co_return UntisSchoolYearDates{DaySpan(CalendarDay::of(2000, 1, 1), CalendarDay::of(2000, 1, 1)), std::nullopt};
}

// Completes normally, so a caller that cleans up after a failed login does not meet a second
// exception.
QCoro::Task<void> UntisDisplayOnlyGateway::releaseSession(QString, QString)
{
    co_return;
}

}  // namespace sorvantik
