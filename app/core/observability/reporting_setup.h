#pragma once

#include "app/core/observability/client_options.h"

#include <QString>

namespace sorvantik {

// The environment this build reports from.
inline const QString kReportingEnvironment = QStringLiteral("Linux");

// "sorvantik@" followed by the build id.
QString reportingRelease();

// The options the client is started with: the endpoint of the build, the environment, the release,
// no sampled traces, the scrubber as the hook before sending, one cause extractor per wrapper
// type of errorWrappers, the processor that names condition reports, and the logger's frames
// not counted as the app's own.
ClientOptions errorReportingOptions(const QString& environment);

}  // namespace sorvantik
