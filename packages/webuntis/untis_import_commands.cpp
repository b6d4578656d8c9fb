/*
 * Clears the imported lessons over the whole database date range and then the synchronisation
 * state, as one task started through run().
 */
#include "packages/webuntis/untis_import_commands.h"

#include "packages/core/app_constants.h"

namespace sorvantik {

namespace {

QCoro::Task<void> removeAll(std::shared_ptr<IUntisLessonRepository> lessons,
                            std::shared_ptr<IUntisSyncStateRepository> syncState)
{
    const DaySpan everything(AppConstants::minDbDate(), AppConstants::maxDbDate());
    auto clearing = lessons->clearLessonsInRange(everything);
    // A failure here leaves the synchronisation state untouched, because clearAll() is only called
    // afterwards.
    co_await std::move(clearing);
    auto forgetting = syncState->clearAll();
    co_await std::move(forgetting);
}

}  // namespace

QCoro::Task<WriteOutcome<>> UntisImportCommands::removeImportedTimetable()
{
    // Copies of the shared pointers keep both repositories alive independently of this object.
    auto remove = [lessons = m_lessons, syncState = m_syncState]() -> QCoro::Task<void> {
        return removeAll(lessons, syncState);
    };
    return run(std::move(remove));
}

}  // namespace sorvantik
