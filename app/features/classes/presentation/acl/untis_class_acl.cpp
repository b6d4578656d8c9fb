#include "app/features/classes/presentation/acl/untis_class_acl.h"

#include <limits>

namespace sorvantik {

namespace {

// The register keeps WebUntis ids as int; one beyond that becomes 0, an id no course has.
int registerId(qint64 id)
{
    return id > 0 && id <= std::numeric_limits<int>::max() ? int(id) : 0;
}

}  // namespace

QList<ClassImportEntry> UntisClassAcl::toEntries(const QList<ImportableClass>& classes)
{
    QList<ClassImportEntry> entries;
    entries.reserve(classes.size());
    for (const ImportableClass& course : classes) {
        ClassImportEntry entry;
        entry.ref.untisClassId = registerId(course.untisClassId);
        entry.ref.untisSubjectId = registerId(course.untisSubjectId);
        entry.name = course.className;
        entry.subject = course.subjectName;
        entries.append(entry);
    }
    return entries;
}

}  // namespace sorvantik
