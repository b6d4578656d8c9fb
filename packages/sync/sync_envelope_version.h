#pragma once

#include "packages/sync/sync_record_json.h"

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

    // Reads the five keys of an answer; a key that is absent or of another type keeps its default.
    static SyncEnvelopeVersion fromJson(const SyncRecordJson& body);
    // "format_version", "schema_version", "app_version", in this order: what a request carries.
    SyncRecordJson toJson() const;
    // "format=8 schema=17 app=1.2.0 min=1.0.0 latest=1.3.0"; no app version reads "unbekannt".
    QString toString() const;

    friend bool operator==(const SyncEnvelopeVersion&, const SyncEnvelopeVersion&) = default;
};

// The data format and schema of this build.
inline constexpr int kSyncFormatVersion = 8;
inline const char* const kSyncSchemaVersion = "17";

// The block this device sends: format 8, schema "17", its app version.
SyncEnvelopeVersion localSyncEnvelopeVersion(const QString& appVersion);

}  // namespace sorvantik
