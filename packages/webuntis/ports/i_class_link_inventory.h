#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// One link of a class to a WebUntis course.
struct ClassLink
{
    int untisClassId = 0;
    int untisSubjectId = 0;

    friend bool operator==(const ClassLink&, const ClassLink&) = default;
};

// The class links the WebUntis import works with; the composition root binds it.
class IClassLinkInventory
{
public:
    virtual ~IClassLinkInventory() = default;

    // The links of the classes of one school year, in the order they are stored.
    virtual QCoro::Task<QList<ClassLink>> linksForSchoolYear(QString schoolYear) = 0;
};

}  // namespace sorvantik
