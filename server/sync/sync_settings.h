#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace sorvantik::server {

// The synchronisation's settings, read from the admin hook's keys with the defaults below.
struct SyncSettings
{
    int pageSize = 500;
    qint64 bodyLimit = 12'000'000;
    QList<int> formatsAccepted{8};
    std::optional<QString> appVersion;
    std::optional<QString> minAppVersion;
    std::optional<QString> latestAppVersion;
    bool sendEpoch = true;
    qint64 ticketTtlSeconds = 60;

    static SyncSettings from(const nlohmann::ordered_json& keys);
};

}  // namespace sorvantik::server
