#pragma once

#include "app/core/retention/retention_commands.h"
#include "packages/injection/override.h"
#include "packages/injection/provider.h"
#include "packages/retention/retention_announcement.h"
#include "packages/retention/retention_mode.h"
#include "packages/retention/retention_trace.h"

#include <memory>
#include <optional>
#include <vector>

namespace sorvantik {

// Session-only: the retention writes.
extern const Provider<std::shared_ptr<RetentionCommands>> retentionCommandsProvider;
// The stored mode (the chosen country's standard without a row), again after every settings change.
extern const Provider<RetentionMode> retentionModeProvider;
// The stored announcement, none when absent or unreadable.
extern const Provider<std::optional<RetentionAnnouncement>> retentionAnnouncementProvider;
// The trace of the last purge, none when absent or unreadable.
extern const Provider<std::optional<RetentionTrace>> retentionTraceProvider;

// Binds the shell's retentionQueriesProvider to the session's retention service.
std::vector<Override> retentionSessionBindings();

}  // namespace sorvantik
