#pragma once

#include <QList>
#include <QString>

namespace sorvantik {

struct LicenseEntry
{
    QString package;
    QString text;
};

// The licences the app shows to the teacher, besides Qt's own. Entries are added at start-up
// and kept in the order they came.
class LicenseRegistry
{
public:
    static void add(LicenseEntry entry);
    static QList<LicenseEntry> entries();
};

}  // namespace sorvantik
