#pragma once

#include "packages/core/time/clock.h"
#include "packages/core/time/day_span.h"
#include "packages/webuntis/ports/i_untis_lesson_repository.h"
#include "packages/webuntis/ports/i_untis_sync_state_repository.h"
#include "packages/webuntis/untis_fetch_outcome.h"

#include <functional>
#include <memory>

namespace sorvantik {

// Writes one fetched window: only lessons whose WebUntis content changed, deletes lessons WebUntis
// no longer returns (only from the orphan floor on, and only after a complete fetch), then marks
// the receipt's weeks. Nothing is written once the teacher's session has ended.
class PersistUntisLessonsUseCase
{
public:
    PersistUntisLessonsUseCase(std::shared_ptr<IUntisLessonRepository> lessons,
                               std::shared_ptr<IUntisSyncStateRepository> syncState, std::shared_ptr<const Clock> clock)
        : m_lessons(std::move(lessons))
        , m_syncState(std::move(syncState))
        , m_clock(std::move(clock))
    {
    }

    // False when the window was discarded because the session ended.
    QCoro::Task<bool> execute(UntisFetchOutcome outcome, DaySpan window, CalendarDay orphanFloor,
                              UntisImportReceipt receipt, std::function<bool()> sessionAlive);

private:
    std::shared_ptr<IUntisLessonRepository> m_lessons;
    std::shared_ptr<IUntisSyncStateRepository> m_syncState;
    std::shared_ptr<const Clock> m_clock;
};

}  // namespace sorvantik
