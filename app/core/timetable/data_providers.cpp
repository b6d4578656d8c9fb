/*
 * Binds the timetable's storage interfaces to their implementations. The two repositories share
 * the table access and the encryption service and are rebuilt when either is. The holidays come
 * through a small adapter that reduces the holiday repository's entities to the day spans the
 * lesson days need.
 */
#include "app/core/timetable/data_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/timetable/schedule_repository_impl.h"
#include "app/core/timetable/timegrid_repository_impl.h"

namespace sorvantik {

const Provider<std::shared_ptr<IScheduleRepository>> scheduleRepositoryProvider(
    QStringLiteral("scheduleRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IScheduleRepository> {
        return std::make_shared<ScheduleRepositoryImpl>(ref.watch(tableAccessProvider),
                                                        ref.watch(dataEncryptionServiceProvider));
    });

const Provider<std::shared_ptr<ITimegridRepository>> timegridRepositoryProvider(
    QStringLiteral("timegridRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<ITimegridRepository> {
        return std::make_shared<TimegridRepositoryImpl>(ref.watch(tableAccessProvider),
                                                        ref.watch(dataEncryptionServiceProvider));
    });

namespace {

class RepositoryLessonDayHolidays final : public ILessonDayHolidays
{
public:
    explicit RepositoryLessonDayHolidays(std::shared_ptr<IHolidayRepository> holidays)
        : m_holidays(std::move(holidays))
    {
    }

    QCoro::Task<QList<DaySpan>> holidaySpans(QString label) override
    {
        // The local copy keeps the repository alive while the coroutine is suspended, even if this
        // adapter is released in the meantime, as happens when its provider is rebuilt.
        const std::shared_ptr<IHolidayRepository> holidays = m_holidays;
        auto reading = holidays->getHolidays(std::move(label));
        const QList<HolidayEntity> year = co_await std::move(reading);
        QList<DaySpan> spans;
        spans.reserve(year.size());
        for (const HolidayEntity& holiday : year) {
            // A suppressed holiday counts as ordinary school days: of three entries with one
            // suppressed, two spans are returned. Overlapping spans are passed on as they are.
            if (holiday.source != HolidaySource::suppressed) {
                spans.append(holiday.span);
            }
        }
        co_return spans;
    }

private:
    std::shared_ptr<IHolidayRepository> m_holidays;
};

}  // namespace

const Provider<std::shared_ptr<ILessonDayHolidays>> lessonDayHolidaysProvider(
    QStringLiteral("lessonDayHolidaysProvider"), [](Ref& ref) -> std::shared_ptr<ILessonDayHolidays> {
        return std::make_shared<RepositoryLessonDayHolidays>(ref.watch(holidayRepositoryProvider));
    });

}  // namespace sorvantik
