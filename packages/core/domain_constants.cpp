/*
 * Picks the preselected region by exact, case-sensitive comparison of the country code, so "de" is
 * not DE and ends in the ArgumentError.
 */
#include "packages/core/domain_constants.h"

#include "packages/core/app_error.h"

namespace sorvantik {

QString DomainConstants::defaultRegionFor(const QString& country)
{
    if (country == u"DE") {
        return QStringLiteral("NI");
    }
    if (country == u"AT") {
        return QStringLiteral("1");
    }
    if (country == u"CH") {
        return QStringLiteral("AG");
    }
    throw ArgumentError(QStringLiteral("Unbekanntes Land"), QStringLiteral("country"));
}

}  // namespace sorvantik
