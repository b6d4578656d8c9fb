#pragma once

#include "packages/holidays/i_holiday_repository.h"
#include "app/core/providers/i_untis_lesson_range_port.h"
#include "packages/class_register/classes/i_class_repository.h"
#include "packages/class_register/classes/i_webuntis_mapping_repository.h"
#include "packages/core/app_error.h"
#include "packages/school_year/i_semester_shift_preview.h"

#include <QStringList>

#include <optional>

namespace sorvantik::test {

// A write scope the fakes ignore.
struct ForeignWriteScope final : WriteScope
{
};

// The id doubles as the name; fields not set here keep the entity's defaults, so do not rely on
// them in a test.
inline SchoolClassEntity schoolClass(const QString& id, const QString& schoolYear)
{
    SchoolClassEntity entity;
    entity.id = id;
    entity.name = id;
    entity.schoolYear = schoolYear;
    return entity;
}

// Classes in a list; deleting one whose id is `failingDelete` fails. Named apart from the class
// register's FakeClassRepository: both are linked into the one App test program, and two classes
// of one name there share a single copy of each inline member, so one of them reads the other's
// members.
class ClassListRepository final : public IClassRepository
{
public:
    // Answers the queries below. Changing it sends nothing to `changes`, and deleting a class does
    // not shorten it.
    QList<SchoolClassEntity> classes;
    // Feeds watchClasses; a test adds each list itself.
    StreamController<QList<SchoolClassEntity>> changes;
    // Ids in the order their deletion succeeded; a failed one is not entered.
    QStringList deleted;
    QString failingDelete;
    // Counts both overloads of countCascadeOfYears, since the scoped one ends in the plain one.
    int cascadeQueries = 0;

    Stream<QList<SchoolClassEntity>> watchClasses() override { return changes.stream(); }
    Stream<SchoolClassEntity> watchClass(QString) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
    // Returns a copy, so a test may change `classes` afterwards without altering a result already
    // handed out.
    QCoro::Task<QList<SchoolClassEntity>> getClasses() override { co_return QList<SchoolClassEntity>(classes); }
    QCoro::Task<QList<SchoolClassEntity>> getClasses(WriteScope&) override { return getClasses(); }
    // The first match wins if an id occurs twice. Because the body is a coroutine, the failure for
    // an unknown id travels in the task and appears when it is awaited.
    QCoro::Task<SchoolClassEntity> getClass(QString classId) override
    {
        for (const SchoolClassEntity& entity : classes) {
            if (entity.id == classId) {
                co_return entity;
            }
        }
        throw StateError(QStringLiteral("Klasse nicht gefunden"));
    }
    QCoro::Task<int> countClasses() override { co_return static_cast<int>(classes.size()); }
    QCoro::Task<QList<ClassRef>> classRefs() override
    {
        QList<ClassRef> refs;
        for (const SchoolClassEntity& entity : classes) {
            refs.append(ClassRef{entity.id, entity.schoolYear});
        }
        co_return refs;
    }
    QCoro::Task<QList<ClassRef>> classRefs(WriteScope&) override { return classRefs(); }
    // The two counts differ by a factor of ten, so swapped fields show up: two years give 20 and
    // 2.
    QCoro::Task<CascadeCounts> countCascadeOfYears(QSet<QString> schoolYears) override
    {
        ++cascadeQueries;
        co_return CascadeCounts{static_cast<int>(schoolYears.size()) * 10, static_cast<int>(schoolYears.size())};
    }
    QCoro::Task<CascadeCounts> countCascadeOfYears(WriteScope&, QSet<QString> schoolYears) override
    {
        return countCascadeOfYears(std::move(schoolYears));
    }
    // Both forms of deletion meet in deleteById; of the entity, just its id matters.
    QCoro::Task<> deleteClassWithAllData(SchoolClassEntity entity) override { return deleteById(entity.id); }
    QCoro::Task<> deleteClassWithAllData(WriteScope&, QString classId) override { return deleteById(classId); }
    // Not part of the interface. The check comes before the append, so a failing id leaves
    // `deleted` as it was.
    QCoro::Task<> deleteById(QString classId)
    {
        if (classId == failingDelete) {
            throw StateError(QStringLiteral("Löschen fehlgeschlagen"));
        }
        deleted.append(classId);
        // Makes the function a coroutine, so the throw above is stored in the task instead of
        // leaving the call itself.
        co_return;
    }

    // This and the stubs below contain no co_return, so they are plain functions: the exception
    // leaves the call at once, before there is a task to await.
    QCoro::Task<> addClass(ClassDraft) override { throw StateError(QStringLiteral("im Test nicht gebraucht")); }
    QCoro::Task<> updateClass(SchoolClassEntity, ClassUpdate) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
    QCoro::Task<> updateRoomSize(QString, QString) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
    QCoro::Task<> importClassesWithMappings(QString, QString, QString, QList<ClassImportEntry>,
                                            QList<ClassImportLink>) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
    QCoro::Task<PromotionReceipt> promoteClasses(PromotionPlan) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
    QCoro::Task<> mergeClasses(SchoolClassEntity, SchoolClassEntity) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
};

// Returns the stored mappings for whichever year is asked and keeps that year, so a test checks
// the argument rather than a filter.
class FakeMappingRepository final : public IWebUntisMappingRepository
{
public:
    QList<WebUntisMappingEntity> mappings;
    // The year of the latest getMappingsForSchoolYear call; a further call overwrites it.
    QString askedFor;

    QCoro::Task<QList<WebUntisMappingEntity>> getMappingsForSchoolYear(QString schoolYear) override
    {
        askedFor = schoolYear;
        co_return QList<WebUntisMappingEntity>(mappings);
    }
    QCoro::Task<QList<WebUntisMappingEntity>> getMappingsForClass(QString) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
    QCoro::Task<> addWebUntisMapping(QString, int, int, bool) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
};

// Just the stream of years works here; it carries what a test adds to `years`.
class FakeHolidayRepository final : public IHolidayRepository
{
public:
    StreamController<QSet<QString>> years;
    Stream<QSet<QString>> watchYearsWithHolidays() override { return years.stream(); }

    Stream<QList<HolidayEntity>> watchHolidays(QString) override { throw unused(); }
    Stream<QList<HolidayEntity>> watchManagedHolidays(QString) override { throw unused(); }
    QCoro::Task<QList<HolidayEntity>> getHolidays(QString) override { throw unused(); }
    QCoro::Task<QList<HolidayEntity>> getAllUserHolidays() override { throw unused(); }
    QCoro::Task<void> suppress(HolidayEntity) override { throw unused(); }
    QCoro::Task<void> unsuppress(HolidayEntity) override { throw unused(); }
    QCoro::Task<void> addHoliday(QString, DaySpan, QString) override { throw unused(); }
    QCoro::Task<void> deleteHoliday(HolidayEntity) override { throw unused(); }
    QCoro::Task<int> countForYears(QSet<QString>) override { throw unused(); }
    QCoro::Task<int> countForYears(WriteScope&, QSet<QString>) override { throw unused(); }
    QCoro::Task<QSet<QString>> getYearsWithHolidays() override { throw unused(); }
    QCoro::Task<void> deleteHolidaysForYear(QString) override { throw unused(); }
    QCoro::Task<void> deleteHolidaysForYear(WriteScope&, QString) override { throw unused(); }

private:
    // Builds the error for the stubs above. They throw it themselves, so none of them needs a
    // return value of its own type.
    static StateError unused() { return StateError(QStringLiteral("im Test nicht gebraucht")); }
};

// Keeps the span of the latest count and of the latest clearing apart, so a test can tell which
// operation received which span.
class FakeLessonRepository final : public IUntisLessonRangePort
{
public:
    // Both stay empty until the matching method runs, so an omitted call differs from a call with
    // a wrong span.
    std::optional<DaySpan> counted;
    std::optional<DaySpan> cleared;

    QCoro::Task<int> countLessonsInRange(DaySpan span) override
    {
        counted = span;
        // A fixed answer, independent of the span; the test expects exactly this number back.
        co_return 7;
    }
    QCoro::Task<int> countLessonsInRange(WriteScope&, DaySpan span) override { return countLessonsInRange(span); }
    QCoro::Task<void> clearLessonsInRange(DaySpan span) override
    {
        cleared = span;
        co_return;
    }
    QCoro::Task<void> clearLessonsInRange(WriteScope&, DaySpan span) override { return clearLessonsInRange(span); }
};

// Serves as an identity: the composition test checks that the port hands out this very object, and
// running a preview fails.
class FakeSemesterShiftPreview final : public ISemesterShiftPreview
{
public:
    QCoro::Task<SemesterShiftReport> preview(QString, SchoolYearConfig, SchoolYearConfig) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
};

}  // namespace sorvantik::test
