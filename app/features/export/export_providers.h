#pragma once

#include "app/features/export/export_service.h"
#include "app/features/export/full_export_service.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// Session: the class exports over the session's queries, the file delivery, the country's
// wording and the app clock.
extern const Provider<std::shared_ptr<ExportService>> exportServiceProvider;
// Session: the full export over the session's database and key and the app clock.
extern const Provider<std::shared_ptr<FullExportService>> fullExportServiceProvider;

}  // namespace sorvantik
