#pragma once

#include "app/core/platform/url_launcher.h"
#include "packages/observability/log_area.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace sorvantik {

// Opens an address in the teacher's browser. True when the browser took it; a refusal is
// answered quietly, a failure is logged under the caller's area with what was opened.
QCoro::Task<bool> openExternal(UrlLauncher& launcher, QUrl address, LogArea area, QString name);

}  // namespace sorvantik
