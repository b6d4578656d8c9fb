/*
 * Fixed answers for the two school-year ports that the timetable depends on, so its tests can
 * resolve recurrences without stored settings or a real class inventory. The methods ignore their
 * arguments and touch no database.
 */
#pragma once

#include "packages/core/school_year/school_year_config_set.h"
#include "packages/school_year/i_class_inventory.h"
#include "packages/school_year/i_school_year_bounds_queries.h"

namespace sorvantik::test {

// Every class belongs to 25/26.
class TimetableClassYear final : public IClassInventory
{
public:
    Stream<QSet<QString>> watchYearsWithClasses() override { return {}; }
    // A class that is not stored, or one stored under another year, gets 25/26 as well, so a year
    // lookup cannot fail in these tests.
    QCoro::Task<QString> schoolYearOf(QString) override { co_return QStringLiteral("25/26"); }
    QCoro::Task<QList<ClassRef>> classRefs() override { co_return QList<ClassRef>{}; }
    QCoro::Task<QList<ClassRef>> classRefs(WriteScope&) override { co_return QList<ClassRef>{}; }
    QCoro::Task<int> classCount() override { co_return 1; }
};

// The German default bounds of every school year.
class TimetableCountryBounds final : public ISchoolYearBoundsQueries
{
public:
    QCoro::Task<SchoolYearConfigSet> readConfigSet() override
    {
        co_return SchoolYearConfigSet::forCountry(QStringLiteral("DE"));
    }
    QCoro::Task<QMap<QString, SchoolYearConfig>> readStoredBounds() override
    {
        // An empty map means that no year has bounds of its own.
        co_return QMap<QString, SchoolYearConfig>{};
    }
    QCoro::Task<SemesterShiftReport> previewSemesterShift(QString, SchoolYearConfig, SchoolYearConfig) override
    {
        co_return SemesterShiftReport{};
    }
};

}  // namespace sorvantik::test
