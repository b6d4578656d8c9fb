/*
 * Reads, writes and prints the version details that travel with a sync message. Reading is
 * lenient: a missing or mistyped member never throws, it leaves the default or none. Writing
 * covers the format, schema and app version; the minimum and latest app versions are read but not
 * sent.
 */
#include "packages/sync/sync_envelope_version.h"

#include "packages/sync/record_json_text.h"

#include <limits>

namespace sorvantik {

SyncEnvelopeVersion SyncEnvelopeVersion::fromJson(const SyncRecordJson& body)
{
    SyncEnvelopeVersion version;
    if (!body.is_object()) {
        return version;
    }
    if (const auto format = body.find("format_version"); format != body.end() && format->is_number_integer()) {
        const auto value = format->get<int64_t>();
        // Without this check a number such as 4294967298 would shrink to 2 in a 32-bit int and
        // pass for a real version.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            version.formatVersion = int(value);
        }
    }
    if (const auto schema = textMember(body, "schema_version")) {
        version.schemaVersion = *schema;
    }
    version.appVersion = textMember(body, "app_version");
    version.minAppVersion = textMember(body, "min_app_version");
    version.latestAppVersion = textMember(body, "latest_app_version");
    return version;
}

SyncRecordJson SyncEnvelopeVersion::toJson() const
{
    SyncRecordJson json = SyncRecordJson::object();
    json["format_version"] = formatVersion;
    json["schema_version"] = schemaVersion.toStdString();
    // A missing app version is written as JSON null, which fromJson reads back as none because it
    // accepts only text.
    json["app_version"] = appVersion ? SyncRecordJson(appVersion->toStdString()) : SyncRecordJson();
    return json;
}

QString SyncEnvelopeVersion::toString() const
{
    QString text = QStringLiteral("format=") + QString::number(formatVersion) + QStringLiteral(" schema=")
                   + schemaVersion + QStringLiteral(" app=") + appVersion.value_or(QStringLiteral("unbekannt"));
    if (minAppVersion) {
        text += QStringLiteral(" min=") + *minAppVersion;
    }
    if (latestAppVersion) {
        text += QStringLiteral(" latest=") + *latestAppVersion;
    }
    return text;
}

// minAppVersion and latestAppVersion are not set here.
SyncEnvelopeVersion localSyncEnvelopeVersion(const QString& appVersion)
{
    SyncEnvelopeVersion version;
    version.formatVersion = kSyncFormatVersion;
    version.schemaVersion = QString::fromLatin1(kSyncSchemaVersion);
    version.appVersion = appVersion;
    return version;
}

}  // namespace sorvantik
