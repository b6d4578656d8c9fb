#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

struct AppUpdateNone
{
    bool operator==(const AppUpdateNone&) const = default;
};

// A newer version exists.
struct AppUpdateAvailable
{
    QString version;
    bool operator==(const AppUpdateAvailable&) const = default;
};

// The running version is older than the oldest one the server still supports.
struct AppUpdateBelowMin
{
    QString minimum;
    bool operator==(const AppUpdateBelowMin&) const = default;
};

// The server refuses the app's data format: synchronisation waits for an update.
struct AppUpdateFormatBlocked
{
    bool operator==(const AppUpdateFormatBlocked&) const = default;
};

using AppUpdateNotice = std::variant<AppUpdateNone, AppUpdateAvailable, AppUpdateBelowMin, AppUpdateFormatBlocked>;

// -1, 0 or 1. Only the first three numeric parts count; pre-release and build suffixes are
// ignored, and a text that is not numeric compares equal to everything.
int compareSemver(const QString& a, const QString& b);

// The one notice for these versions; a dismissal hides every notice up to that version.
AppUpdateNotice deriveAppUpdateNotice(const std::optional<QString>& dismissed, const std::optional<QString>& latest,
                                      const std::optional<QString>& minimum, const std::optional<QString>& current);

}  // namespace sorvantik
