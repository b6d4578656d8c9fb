#pragma once

#include "packages/class_register/classes/i_class_repository.h"
#include "packages/school_year/i_class_inventory.h"
#include "packages/settings/i_region_data_probe.h"

#include <memory>

namespace sorvantik {

// The class repository as the school-year side and the region settings see it. Holds only the
// repository; one instance serves both ports.
class ClassInventoryAdapter final : public IClassInventory, public IRegionDataProbe
{
public:
    explicit ClassInventoryAdapter(std::shared_ptr<IClassRepository> classes)
        : m_classes(std::move(classes))
    {
    }

    Stream<QSet<QString>> watchYearsWithClasses() override;
    QCoro::Task<QString> schoolYearOf(QString classId) override;
    QCoro::Task<QList<ClassRef>> classRefs() override;
    QCoro::Task<QList<ClassRef>> classRefs(WriteScope& scope) override;
    QCoro::Task<int> classCount() override;
    QCoro::Task<bool> hasAnyClasses() override;

private:
    std::shared_ptr<IClassRepository> m_classes;
};

}  // namespace sorvantik
