#pragma once

#include "packages/class_register/students/name_pair.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sorvantik {

// What a pasted class list yields, both in the order of its lines.
struct StudentImportResult
{
    // The trimmed text of every line that carried only one name part.
    QStringList incompleteLines;
    QList<NamePair> names;
};

// Reads pasted text (typed names, spreadsheet columns, "Last, First" lists) as pupil names.
// Never fails: a line is a name, an incomplete line, or dropped.
class StudentImportService
{
public:
    // Without swap, columns read "last, first" and words "first … last"; swap exchanges the parts.
    static StudentImportResult parse(const QString& text, bool swap);

private:
    static bool isHeaderLine(const QString& line);
};

}  // namespace sorvantik
