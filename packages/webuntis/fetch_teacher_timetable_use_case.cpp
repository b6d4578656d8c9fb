#include "packages/webuntis/fetch_teacher_timetable_use_case.h"

#include "packages/observability/app_logger.h"
#include "packages/webuntis/untis_gateway_exception.h"

namespace sorvantik {

namespace {

void append(UntisFetchOutcome& outcome, const MappedUntisTimetable& answer)
{
    outcome.lessons.append(answer.lessons);
    outcome.findings.append(answer.findings);
}

// The request's task, or none when WebUntis refused the range as crossing a school year.
QCoro::Task<std::optional<MappedUntisTimetable>> fetchRange(std::shared_ptr<IUntisGateway> gateway, QString server,
                                                            QString school, CalendarDay first, CalendarDay last,
                                                            WebUntisMetadata metadata)
{
    try {
        auto fetching = gateway->fetchTimetable(server, school, first, last, metadata);
        std::optional<MappedUntisTimetable> answer(co_await std::move(fetching));
        co_return answer;
    } catch (const UntisCrossYearException&) {
        co_return std::nullopt;
    }
}

}  // namespace

QCoro::Task<UntisFetchOutcome> FetchTeacherTimetableUseCase::execute(QString server, QString school, CalendarDay first,
                                                                     CalendarDay last, WebUntisMetadata metadata,
                                                                     CrossYear crossYear)
{
    const std::shared_ptr<IUntisGateway> gateway = m_gateway;
    UntisFetchOutcome outcome;
    if (crossYear == CrossYear::stop) {
        auto fetching = gateway->fetchTimetable(server, school, first, last, metadata);
        append(outcome, co_await std::move(fetching));
        co_return outcome;
    }
    auto whole = fetchRange(gateway, server, school, first, last, metadata);
    if (const std::optional<MappedUntisTimetable> answer = co_await std::move(whole)) {
        append(outcome, *answer);
        co_return outcome;
    }
    AppLogger::debug(QStringLiteral("Schuljahresgrenze überschritten – wochenweiser Fetch"), LogArea::webuntis);
    // Consecutive week requests share their boundary day. The walk ends once the last day was
    // asked for: a walk that stops before it would leave the last day unfetched yet uncounted.
    CalendarDay cursor = first;
    bool lastAsked = false;
    while (!lastAsked) {
        const CalendarDay end = std::min(cursor.addDays(7), last);
        auto week = fetchRange(gateway, server, school, cursor, end, metadata);
        if (const std::optional<MappedUntisTimetable> answer = co_await std::move(week)) {
            append(outcome, *answer);
        } else {
            AppLogger::debug(QStringLiteral("Woche ") + cursor.toIso()
                                 + QStringLiteral(" überschreitet Grenze – tagesweiser Fetch"),
                             LogArea::webuntis);
            // One day per request: a single day cannot cross a boundary between two years. A day
            // WebUntis still refuses lies between two school years or outside all: no lessons.
            for (CalendarDay day = cursor; day <= end; day = day.next()) {
                auto single = fetchRange(gateway, server, school, day, day, metadata);
                if (const std::optional<MappedUntisTimetable> answer = co_await std::move(single)) {
                    append(outcome, *answer);
                } else {
                    AppLogger::debug(QStringLiteral("Tag ") + day.toIso()
                                         + QStringLiteral(" liegt in keinem Schuljahr – keine Stunden"),
                                     LogArea::webuntis);
                }
            }
        }
        lastAsked = end == last;
        cursor = end;
    }
    co_return outcome;
}

}  // namespace sorvantik
