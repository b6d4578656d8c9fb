#pragma once

#include "packages/timetable/timegrid/timegrid_unit_entity.h"
#include "packages/webuntis/untis_import_finding.h"

#include <QHash>
#include <QList>
#include <QString>

namespace sorvantik {

// Name by WebUntis id.
using UntisNames = QHash<qint64, QString>;

// The school's time grid and the names of its classes, subjects and rooms.
struct WebUntisMetadata
{
    // Ascending by period.
    TimegridUnitList timegridUnits;
    UntisNames classNames;
    UntisNames subjectNames;
    UntisNames roomNames;
    // What the time grid's mapping did not take over.
    QList<UntisImportFinding> findings;
};

struct MappedTimegrid
{
    TimegridUnitList units;
    QList<UntisImportFinding> findings;
};

}  // namespace sorvantik
