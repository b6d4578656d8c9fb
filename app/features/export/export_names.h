#pragma once

#include <QDateTime>
#include <QString>

namespace sorvantik {

// "2026-09-30_0745": the local date, "_", hour and minute (24-hour clock). Every export file
// name ends with the stamp of the moment its artifact was made.
QString exportFileStamp(const QDateTime& time);

// The class name for a file name: every character but an ASCII letter or digit becomes "_", one
// for one ("5a/b Ä" gives "5a_b__").
QString exportSafeName(const QString& className);

// A sheet name the workbook format accepts: \ / * ? : [ ] become "_", as does a leading or
// trailing apostrophe; an empty name becomes "Klasse"; at most 31 UTF-16 units, cut between
// two characters.
QString exportSheetName(const QString& className);

}  // namespace sorvantik
