#pragma once

#include "app/features/classes/data/class_mapper.h"
#include "packages/class_register/classes/i_class_repository.h"
#include "packages/class_register/classes/i_webuntis_mapping_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;
class SqlExecutor;

// Classes and their WebUntis links over `school_classes` and `web_untis_mappings`. List reads
// skip rows they cannot read (they heal at the next write); single-class reads fail instead.
// One object serves both ports.
class ClassRepositoryImpl final : public IClassRepository, public IWebUntisMappingRepository
{
public:
    ClassRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    Stream<QList<SchoolClassEntity>> watchClasses() override;
    Stream<SchoolClassEntity> watchClass(QString classId) override;
    QCoro::Task<QList<SchoolClassEntity>> getClasses() override;
    QCoro::Task<QList<SchoolClassEntity>> getClasses(WriteScope& scope) override;
    QCoro::Task<SchoolClassEntity> getClass(QString classId) override;
    QCoro::Task<int> countClasses() override;
    QCoro::Task<QList<ClassRef>> classRefs() override;
    QCoro::Task<QList<ClassRef>> classRefs(WriteScope& scope) override;
    QCoro::Task<CascadeCounts> countCascadeOfYears(QSet<QString> schoolYears) override;
    QCoro::Task<CascadeCounts> countCascadeOfYears(WriteScope& scope, QSet<QString> schoolYears) override;

    QCoro::Task<> addClass(ClassDraft draft) override;
    QCoro::Task<> updateClass(SchoolClassEntity schoolClass, ClassUpdate update) override;
    QCoro::Task<> updateRoomSize(QString classId, QString roomSize) override;
    QCoro::Task<> deleteClassWithAllData(SchoolClassEntity schoolClass) override;
    QCoro::Task<> deleteClassWithAllData(WriteScope& scope, QString classId) override;
    QCoro::Task<> importClassesWithMappings(QString schoolYear, QString examSystemId, QString participationSystemId,
                                            QList<ClassImportEntry> classesToCreate,
                                            QList<ClassImportLink> links) override;
    QCoro::Task<PromotionReceipt> promoteClasses(PromotionPlan plan) override;
    QCoro::Task<> mergeClasses(SchoolClassEntity source, SchoolClassEntity target) override;

    QCoro::Task<QList<WebUntisMappingEntity>> getMappingsForSchoolYear(QString schoolYear) override;
    QCoro::Task<QList<WebUntisMappingEntity>> getMappingsForClass(QString classId) override;
    QCoro::Task<> addWebUntisMapping(QString classId, int untisClassId, int untisSubjectId, bool isPrimary) override;

private:
    // Shared by the import and the single link: inserts the link or only corrects its flag.
    static QCoro::Task<> writeMapping(const SqlExecutor& executor, const DataEncryptionService& encryption,
                                      QString classId, int untisClassId, int untisSubjectId, bool isPrimary);
    static QCoro::Task<QList<WebUntisMappingEntity>> mappingsOfClass(const SqlExecutor& executor, QString classId);
    // The reads shared by the forms with and without a running write.
    static QCoro::Task<QList<SchoolClassEntity>> classesVia(const SqlExecutor& executor,
                                                            std::shared_ptr<ClassMapper> mapper);
    static QCoro::Task<CascadeCounts> cascadeVia(const SqlExecutor& executor, QSet<QString> schoolYears);
    // A new class row with the default weights (or the given row's values when copying).
    static db::SchoolClass newClassRow(const ClassMapper& mapper, const QString& id, const QString& name,
                                       const std::optional<QString>& subject, const QString& schoolYear,
                                       const QString& examSystemId, const QString& participationSystemId,
                                       std::optional<int> color, Instant now);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<ClassMapper> m_mapper;
};

}  // namespace sorvantik
