#pragma once

#include "packages/class_register/classes/class_changes.h"
#include "packages/class_register/classes/class_import.h"
#include "packages/class_register/classes/class_promotion.h"
#include "packages/class_register/classes/i_class_queries.h"
#include "packages/class_register/classes/i_class_repository.h"
#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/class_register/classes/i_webuntis_mapping_repository.h"
#include "packages/class_register/grades/ports/i_grade_repository.h"

#include <memory>

namespace sorvantik {

// The rules of class writes; reads go straight to the repository. Every rule violation is a
// StateError with a German message, thrown before anything is written.
class ClassService : public IClassQueries
{
public:
    ClassService(std::shared_ptr<IClassRepository> classes, std::shared_ptr<ISettingsRepository> settings,
                 std::shared_ptr<IGradeRepository> grades, std::shared_ptr<IWebUntisMappingRepository> mappings);

    Stream<QList<SchoolClassEntity>> watchClasses() override;
    Stream<SchoolClassEntity> watchClass(QString classId) override;
    QCoro::Task<QList<SchoolClassEntity>> getClasses() override;
    QCoro::Task<ClassCreationDefaults> getClassCreationDefaults() override;

    QCoro::Task<> addClass(ClassDraft draft);
    // A change of either grading system needs confirmation once the class has valued grades.
    QCoro::Task<> updateClass(SchoolClassEntity schoolClass, ClassUpdate update, bool confirmedGradingSystemChange);
    QCoro::Task<> setRoomSize(QString classId, QString roomSize);
    QCoro::Task<> importClassesWithMappings(QString schoolYear, ClassImportMap choices);
    QCoro::Task<> linkExternalClass(QString classId, ExternalClassRef ref);
    QCoro::Task<> mergeClasses(SchoolClassEntity source, SchoolClassEntity target);
    QCoro::Task<PromotionReceipt> promoteClasses(PromotionPlan plan);
    QCoro::Task<> deleteClassWithAllData(SchoolClassEntity schoolClass);

private:
    QCoro::Task<int> countValuedGrades(QString classId);

    std::shared_ptr<IClassRepository> m_classes;
    std::shared_ptr<ISettingsRepository> m_settings;
    std::shared_ptr<IGradeRepository> m_grades;
    std::shared_ptr<IWebUntisMappingRepository> m_mappings;
};

}  // namespace sorvantik
