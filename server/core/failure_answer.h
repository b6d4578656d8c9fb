#pragma once

#include "server/http/http_response.h"

#include <exception>

namespace sorvantik::server {

// The answer to a fault no handler answered itself. The database out of reach and a full disk are
// states a client waits out: 503 "database_unavailable" or "storage_full" with Retry-After (the
// store logs when each begins and ends). Anything else is logged here and answered 500.
HttpResponse failureAnswer(const std::exception& error);

}  // namespace sorvantik::server
