#pragma once

#include <QString>

namespace sorvantik {

class DomainConstants
{
public:
    DomainConstants() = delete;

    // The region preselected for a country: "NI" for DE, "1" for AT, "AG" for CH.
    // Any other code throws ArgumentError "Unbekanntes Land".
    static QString defaultRegionFor(const QString& country);
};

}  // namespace sorvantik
