#pragma once

#include "app/core/providers/neighbour_providers.h"
#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/text/terminology.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"
#include "packages/class_register/classes/settings_snapshot.h"
#include "packages/settings/i_settings_queries.h"
#include "packages/settings/region_selection.h"
#include "packages/settings/settings_commands.h"
#include "packages/settings/theme_color_commands.h"

#include <QList>

#include <memory>

namespace sorvantik {

// Defined here, declared beside the providers they stand on (app/core/providers/neighbour_providers.h):
// settingsStreamProvider, all synchronised setting rows; regionSelectionProvider, their region.
// The decoded view of the latest rows, kept while the rows reload or fail; empty while none arrived.
extern const Provider<SettingsSnapshot> settingsSnapshotProvider;
// The settings' one-shot reads.
extern const Provider<std::shared_ptr<ISettingsQueries>> settingsQueriesProvider;
// The session's settings writes, one object for the session (its entrancy key holds across screens).
extern const Provider<std::shared_ptr<SettingsCommands>> settingsCommandsProvider;
// The session's accent colour writes: applied through the container's themeColorProvider, stored
// through settingsCommandsProvider.
extern const Provider<std::shared_ptr<ThemeColorCommands>> themeColorCommandsProvider;
// The wording of the region's country.
extern const Provider<Terminology> terminologyProvider;
// Point for "CH", comma for every other country.
extern const Provider<DecimalSeparator> decimalSeparatorProvider;

}  // namespace sorvantik
