#pragma once

#include <QList>
#include <QString>

namespace sorvantik {

// A country or region: its code and its German name.
struct RegionName
{
    QString code;
    QString name;
};

// The countries and their regions in display order, as the picker and onboarding list them.
class RegionTables
{
public:
    static const QList<RegionName>& countries();
    // Empty for an unknown country.
    static const QList<RegionName>& regionsOf(const QString& country);
    // The name from the tables; an unknown code as itself.
    static QString countryName(const QString& country);
    static QString regionName(const QString& country, const QString& region);
};

}  // namespace sorvantik
