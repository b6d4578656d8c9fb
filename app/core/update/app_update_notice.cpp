/*
 * Parses version texts, compares them and picks the one notice that fits. A text that cannot be
 * parsed compares as equal, so it is neither older nor newer and cannot raise a notice.
 */
#include "app/core/update/app_update_notice.h"

#include <QList>
#include <QStringList>

namespace sorvantik {

namespace {

// The numeric parts of a version text, or none when any part is not an integer.
std::optional<QList<qlonglong>> versionParts(const QString& text)
{
    const QString core = text.section(QLatin1Char('+'), 0, 0).section(QLatin1Char('-'), 0, 0);
    QList<qlonglong> parts;
    // Split keeps empty pieces, and these fail to parse: "1..2" and "" both give none.
    for (const QString& piece : core.split(QLatin1Char('.'))) {
        bool ok = false;
        const qlonglong value = piece.trimmed().toLongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
        parts.append(value);
    }
    return parts;
}

bool isOlder(const QString& a, const QString& b)
{
    return compareSemver(a, b) < 0;
}

bool isNewer(const QString& a, const QString& b)
{
    return compareSemver(a, b) > 0;
}

}  // namespace

int compareSemver(const QString& a, const QString& b)
{
    const auto pa = versionParts(a);
    const auto pb = versionParts(b);
    if (!pa || !pb) {
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        // Missing parts count as 0, so "1.2" equals "1.2.0".
        const qlonglong x = i < pa->size() ? pa->at(i) : 0;
        const qlonglong y = i < pb->size() ? pb->at(i) : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

AppUpdateNotice deriveAppUpdateNotice(const std::optional<QString>& dismissed, const std::optional<QString>& latest,
                                      const std::optional<QString>& minimum, const std::optional<QString>& current)
{
    if (!current) {
        return AppUpdateNone{};
    }
    // The minimum goes before the latest version. Once dismissed it falls through: with 1.2.0
    // running, minimum and dismissal at 1.2.1 and latest at 1.4.0, the result is an available
    // 1.4.0.
    if (minimum && isOlder(*current, *minimum) && (!dismissed || isNewer(*minimum, *dismissed))) {
        return AppUpdateBelowMin{*minimum};
    }
    if (!latest || !isOlder(*current, *latest) || (dismissed && !isNewer(*latest, *dismissed))) {
        return AppUpdateNone{};
    }
    return AppUpdateAvailable{*latest};
}

}  // namespace sorvantik
