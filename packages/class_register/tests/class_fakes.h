/*
 * Runs a real ClassService on in-memory repositories, so a test can decide what the service reads
 * and then look at what it passed on. A test fills public fields such as classes, links or rows,
 * calls the service held by ClassServiceFixture and inspects the recorded arguments. In the class
 * and mapping repositories writes do not feed back into reads: a recorded import or link leaves
 * classes and links as the test set them. The settings repository differs, since a saved setting
 * is returned by later reads.
 */
#pragma once

#include "packages/class_register/classes/class_service.h"
#include "packages/class_register/classes/i_class_repository.h"
#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/class_register/classes/i_webuntis_mapping_repository.h"
#include "packages/class_register/tests/grade_fakes.h"
#include "packages/core/app_error.h"
#include "packages/core/grading/grading_system_registry.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace sorvantik::test {

// The name is the same for all entities built here, so a test that matches by name must set its
// own. Both scale ids are resolved through the registry, because the entity takes the grading
// system and not the id text. The arguments are positional: another exam system means writing out
// the school year too.
inline SchoolClassEntity schoolClass(QString id, QString schoolYear = QStringLiteral("24/25"),
                                     QString examSystem = QStringLiteral("noten_1_6"),
                                     QString participationSystem = QStringLiteral("fuenf_stufen"))
{
    SchoolClassEntity entity;
    entity.id = std::move(id);
    entity.name = QStringLiteral("5a");
    entity.schoolYear = std::move(schoolYear);
    entity.examGradingSystem = GradingSystemRegistry::fromId(examSystem);
    entity.participationSystem = GradingSystemRegistry::fromId(participationSystem);
    return entity;
}

// Fakes that record every write (see RecordingWrites) and return copies of what they hold.

class FakeClassRepository : public IClassRepository, public gradetest::RecordingWrites
{
public:
    // The arguments of one importClassesWithMappings call as the service passed them; a second
    // call replaces the first.
    struct ImportCall
    {
        QString schoolYear;
        QString examSystemId;
        QString participationSystemId;
        QList<ClassImportEntry> classesToCreate;
        QList<ClassImportLink> links;
    };

    // The read methods answer from this list. No write below changes it, so a deleted or updated
    // class is still returned.
    QList<SchoolClassEntity> classes;
    // To be set before promoteClasses, which returns a copy of it whatever the plan holds.
    PromotionReceipt receipt;

    // Arguments of the latest write of each kind. An empty optional means that no such write got
    // as far as storing them, which is how a test sees that the service held a call back.
    std::optional<ClassDraft> added;
    std::optional<ClassUpdate> update;
    std::optional<ImportCall> imported;
    std::optional<std::pair<QString, QString>> merged;  // source id, target id
    std::optional<std::pair<QString, QString>> roomSize;

    Stream<QList<SchoolClassEntity>> watchClasses() override { return {}; }
    Stream<SchoolClassEntity> watchClass(QString) override { return {}; }
    QCoro::Task<QList<SchoolClassEntity>> getClasses() override { co_return QList(classes); }
    QCoro::Task<QList<SchoolClassEntity>> getClasses(WriteScope&) override { return getClasses(); }
    // An unknown id throws inside the coroutine, so the caller meets the StateError on awaiting
    // the task and not at the call itself.
    QCoro::Task<SchoolClassEntity> getClass(QString classId) override
    {
        for (const auto& entity : classes) {
            if (entity.id == classId) {
                co_return SchoolClassEntity(entity);
            }
        }
        throw StateError(QStringLiteral("no class ") + classId);
    }
    QCoro::Task<int> countClasses() override { co_return int(classes.size()); }
    QCoro::Task<QList<ClassRef>> classRefs() override
    {
        QList<ClassRef> refs;
        for (const auto& entity : classes) {
            refs.append(ClassRef{entity.id, entity.schoolYear});
        }
        co_return refs;
    }
    QCoro::Task<QList<ClassRef>> classRefs(WriteScope&) override { return classRefs(); }
    QCoro::Task<CascadeCounts> countCascadeOfYears(QSet<QString>) override { co_return CascadeCounts{}; }
    QCoro::Task<CascadeCounts> countCascadeOfYears(WriteScope&, QSet<QString>) override { co_return CascadeCounts{}; }

    QCoro::Task<> addClass(ClassDraft draft) override
    {
        // The call is recorded before the argument is stored, so added stays as it was if write
        // throws. The other writes that keep arguments follow the same order.
        co_await write(QStringLiteral("addClass"));
        added = std::move(draft);
    }
    // The entity is ignored and just the patch is kept, so a test cannot see here which class was
    // meant.
    QCoro::Task<> updateClass(SchoolClassEntity, ClassUpdate classUpdate) override
    {
        co_await write(QStringLiteral("updateClass"));
        update = std::move(classUpdate);
    }
    QCoro::Task<> updateRoomSize(QString classId, QString code) override
    {
        co_await write(QStringLiteral("updateRoomSize"));
        roomSize = {classId, code};
    }
    QCoro::Task<> deleteClassWithAllData(SchoolClassEntity) override
    {
        co_await write(QStringLiteral("deleteClassWithAllData"));
    }
    // Records the same name as the overload above, so writes does not tell the two apart.
    QCoro::Task<> deleteClassWithAllData(WriteScope&, QString) override
    {
        co_await write(QStringLiteral("deleteClassWithAllData"));
    }
    QCoro::Task<> importClassesWithMappings(QString schoolYear, QString examSystemId, QString participationSystemId,
                                            QList<ClassImportEntry> classesToCreate,
                                            QList<ClassImportLink> links) override
    {
        co_await write(QStringLiteral("importClassesWithMappings"));
        imported = ImportCall{schoolYear, examSystemId, participationSystemId, classesToCreate, links};
    }
    QCoro::Task<PromotionReceipt> promoteClasses(PromotionPlan) override
    {
        co_await write(QStringLiteral("promoteClasses"));
        co_return PromotionReceipt(receipt);
    }
    QCoro::Task<> mergeClasses(SchoolClassEntity source, SchoolClassEntity target) override
    {
        co_await write(QStringLiteral("mergeClasses"));
        merged = {source.id, target.id};
    }
};

class FakeWebUntisMappingRepository : public IWebUntisMappingRepository
{
public:
    QList<WebUntisMappingEntity> links;
    QStringList readClasses;
    QList<WebUntisMappingEntity> added;

    // The year is ignored and the whole list comes back.
    QCoro::Task<QList<WebUntisMappingEntity>> getMappingsForSchoolYear(QString) override { co_return QList(links); }
    QCoro::Task<QList<WebUntisMappingEntity>> getMappingsForClass(QString classId) override
    {
        // The id is noted before the search, even if nothing matches, so reading one class twice
        // shows up as a repeated id.
        readClasses.append(classId);
        QList<WebUntisMappingEntity> ofClass;
        for (const auto& link : links) {
            if (link.classId == classId) {
                ofClass.append(link);
            }
        }
        co_return ofClass;
    }
    QCoro::Task<> addWebUntisMapping(QString classId, int untisClassId, int untisSubjectId, bool isPrimary) override
    {
        // Goes to added and not to links, so a later read does not see it. The id stays empty, and
        // an expected entity must leave it empty too.
        added.append(WebUntisMappingEntity{{}, classId, untisClassId, untisSubjectId, isPrimary});
        co_return;
    }
};

class FakeSettingsRepository : public ISettingsRepository
{
public:
    QList<AppSettingEntity> rows;
    // Counts both getSettings overloads, as one forwards to the other; watchSettings is not
    // counted.
    int reads = 0;

    // Appends without looking for the key, so two calls with the same key leave two rows.
    void set(const QString& key, const QString& value) { rows.append(AppSettingEntity{key, value, Instant()}); }

    QCoro::Task<QList<AppSettingEntity>> getSettings() override
    {
        ++reads;
        co_return QList(rows);
    }
    QCoro::Task<QList<AppSettingEntity>> getSettings(WriteScope&) override { return getSettings(); }
    Stream<QList<AppSettingEntity>> watchSettings() override
    {
        // The lambda holds a copy of rows from the moment of this call, so a listener gets that
        // state once and no later save.
        return Stream<QList<AppSettingEntity>>::create(
            [rows = rows](StreamSink<QList<AppSettingEntity>> sink) -> std::function<void()> {
                sink.add(rows);
                return {};
            });
    }
    QCoro::Task<void> saveSetting(QString key, QString value) override
    {
        // Dropping the old rows first keeps one row per key. With the rows country, region, saving
        // country again leaves region, country.
        rows.removeIf([&](const AppSettingEntity& row) { return row.key == key; });
        set(key, value);
        co_return;
    }
    QCoro::Task<void> saveSetting(WriteScope&, QString key, QString value) override
    {
        return saveSetting(std::move(key), std::move(value));
    }
    QCoro::Task<void> setRegion(QString country, QString region) override
    {
        co_await saveSetting(QStringLiteral("country"), country);
        co_await saveSetting(QStringLiteral("region"), region);
    }
};

// A ClassService over fakes that the test can inspect.
struct ClassServiceFixture
{
    std::shared_ptr<FakeClassRepository> classes = std::make_shared<FakeClassRepository>();
    std::shared_ptr<FakeSettingsRepository> settings = std::make_shared<FakeSettingsRepository>();
    std::shared_ptr<gradetest::RecordingGradeRepository> grades =
        std::make_shared<gradetest::RecordingGradeRepository>();
    std::shared_ptr<FakeWebUntisMappingRepository> mappings = std::make_shared<FakeWebUntisMappingRepository>();
    // Built from the four pointers above, so it must stay below them: members are initialised in
    // the order of their declaration.
    std::shared_ptr<ClassService> service = std::make_shared<ClassService>(classes, settings, grades, mappings);
};

}  // namespace sorvantik::test
