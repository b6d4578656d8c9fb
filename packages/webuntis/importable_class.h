#pragma once

#include <QHashFunctions>
#include <QString>

namespace sorvantik {

// A WebUntis class and subject of the teacher's lessons that no local class is linked to yet.
// The names only label it: two are the same pair when their ids are.
struct ImportableClass
{
    qint64 untisClassId = 0;
    qint64 untisSubjectId = 0;
    QString className;
    QString subjectName;

    friend bool operator==(const ImportableClass& a, const ImportableClass& b)
    {
        return a.untisClassId == b.untisClassId && a.untisSubjectId == b.untisSubjectId;
    }
};

inline size_t qHash(const ImportableClass& value, size_t seed = 0) noexcept
{
    return qHashMulti(seed, value.untisClassId, value.untisSubjectId);
}

}  // namespace sorvantik
