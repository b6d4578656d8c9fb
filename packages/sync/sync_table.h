#pragma once

#include <QString>

namespace sorvantik {

// One table of the sync contract: its SQL name (also its name on the wire) and the column that
// addresses its rows.
struct SyncTable
{
    QString name;
    QString primaryKey;

    friend bool operator==(const SyncTable&, const SyncTable&) = default;
};

}  // namespace sorvantik
