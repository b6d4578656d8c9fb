#pragma once

#include "packages/class_register/classes/class_import.h"
#include "packages/webuntis/importable_class.h"

#include <QList>

namespace sorvantik {

// From the WebUntis analysis's courses to the class register's import entries.
class UntisClassAcl
{
public:
    // One entry per course, in the same order.
    static QList<ClassImportEntry> toEntries(const QList<ImportableClass>& classes);
};

}  // namespace sorvantik
