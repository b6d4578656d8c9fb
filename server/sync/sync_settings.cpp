/*
 * Turns the loosely typed JSON of the admin configuration into settings with fixed types. Every
 * lookup checks the JSON kind before it converts, so a missing key or a value of the wrong kind
 * leaves the default or an empty optional instead of throwing.
 */
#include "server/sync/sync_settings.h"

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> textOf(const Json& keys, const char* key)
{
    const auto it = keys.find(key);
    return it != keys.end() && it->is_string() ? std::optional<QString>(QString::fromStdString(it->get<std::string>()))
                                               : std::nullopt;
}

// Zero and negative numbers fall back too: a page_size of 0 gives the 500 passed in as fallback.
template<typename T>
T numberOf(const Json& keys, const char* key, T fallback)
{
    const auto it = keys.find(key);
    return it != keys.end() && it->is_number_integer() && it->get<T>() > 0 ? it->get<T>() : fallback;
}

}  // namespace

SyncSettings SyncSettings::from(const Json& keys)
{
    SyncSettings settings;
    settings.pageSize = numberOf(keys, "page_size", settings.pageSize);
    settings.bodyLimit = numberOf(keys, "body_limit", settings.bodyLimit);
    settings.ticketTtlSeconds = numberOf(keys, "ticket_ttl_s", settings.ticketTtlSeconds);
    if (const auto formats = keys.find("formats_accepted"); formats != keys.end() && formats->is_array()) {
        // An array replaces the default list instead of adding to it: [7, "x", 8] leaves 7 and 8,
        // and an empty array leaves no format at all.
        settings.formatsAccepted.clear();
        for (const Json& format : *formats) {
            if (format.is_number_integer()) {
                settings.formatsAccepted.append(format.get<int>());
            }
        }
    }
    settings.appVersion = textOf(keys, "app_version");
    settings.minAppVersion = textOf(keys, "min_app_version");
    settings.latestAppVersion = textOf(keys, "latest_app_version");
    if (const auto send = keys.find("send_epoch"); send != keys.end() && send->is_boolean()) {
        settings.sendEpoch = send->get<bool>();
    }
    return settings;
}

}  // namespace sorvantik::server
