#pragma once

#include "server/core/server_config.h"
#include "server/store/account_table.h"

#include <nlohmann/json.hpp>

namespace sorvantik::server {

// The account has not accepted the current terms (or the current privacy notice, where a new
// one needs consent): it may read, not edit.
bool consentRequired(const Account& account, const LegalVersions& legal);

// The answer of GET /auth/status and of a consent: always all eight keys.
nlohmann::ordered_json statusObject(const Account& account, const LegalVersions& legal);

}  // namespace sorvantik::server
