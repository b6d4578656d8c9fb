#pragma once

#include <nlohmann/json.hpp>

namespace sorvantik {

// One row of a synchronised table as synchronisation moves it: a JSON object with one member per
// column, named by the SQL column, NULL as null; booleans as true/false, calendar days as
// "YYYY-MM-DD", updated_at as an ISO 8601 instant in UTC.
using SyncRecordJson = nlohmann::ordered_json;

}  // namespace sorvantik
