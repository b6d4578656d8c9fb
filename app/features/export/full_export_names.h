#pragma once

#include "packages/class_register/classes/school_class_entity.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace sorvantik {

// Class id → the path of its workbook in the archive: "24_25/Noten_7a.xlsx". Classes of one
// folder and safe name are told apart by "_" and the first 8 characters of their id made safe,
// then by the whole id, then by "_2", "_3" … Every path holds only ASCII letters, digits, "_"
// and ".", one "/" and never "..", so no entry can leave the folder it is unpacked into.
QHash<QString, QString> classArchiveFileNames(const QList<SchoolClassEntity>& classes);

// "Sorvantik_Export" + ("_" + the years ascending, "/" as "_", joined by "+") + "_" + stamp + ".zip".
QString fullExportFileName(const std::optional<QSet<QString>>& years, const QString& stamp);

}  // namespace sorvantik
