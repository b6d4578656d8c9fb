#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// The versions the server states in every answer: its data format and schema, and the app
// versions it ships ("latest_app_version") and still supports ("min_app_version").
struct SyncEnvelopeVersion
{
    int formatVersion = 0;
    QString schemaVersion = QStringLiteral("unknown");
    std::optional<QString> appVersion;
    std::optional<QString> minAppVersion;
    std::optional<QString> latestAppVersion;

    friend bool operator==(const SyncEnvelopeVersion&, const SyncEnvelopeVersion&) = default;
};

}  // namespace sorvantik
