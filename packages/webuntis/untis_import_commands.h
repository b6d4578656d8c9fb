#pragma once

#include "packages/core/async/commands.h"
#include "packages/webuntis/ports/i_untis_lesson_repository.h"
#include "packages/webuntis/ports/i_untis_sync_state_repository.h"

#include <memory>

namespace sorvantik {

// Removes the whole WebUntis import; the stored credentials stay.
class UntisImportCommands final : public Commands
{
public:
    UntisImportCommands(std::shared_ptr<IUntisLessonRepository> lessons,
                        std::shared_ptr<IUntisSyncStateRepository> syncState)
        : m_lessons(std::move(lessons))
        , m_syncState(std::move(syncState))
    {
    }

    // Every imported lesson in one transaction, then every marker and the rejection.
    QCoro::Task<WriteOutcome<>> removeImportedTimetable();

private:
    std::shared_ptr<IUntisLessonRepository> m_lessons;
    std::shared_ptr<IUntisSyncStateRepository> m_syncState;
};

}  // namespace sorvantik
