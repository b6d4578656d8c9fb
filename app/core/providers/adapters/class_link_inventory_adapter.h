#pragma once

#include "packages/class_register/classes/i_webuntis_mapping_repository.h"
#include "packages/webuntis/ports/i_class_link_inventory.h"

#include <memory>

namespace sorvantik {

// The WebUntis class links as the import sees them. Holds only the link repository.
class ClassLinkInventoryAdapter final : public IClassLinkInventory
{
public:
    explicit ClassLinkInventoryAdapter(std::shared_ptr<IWebUntisMappingRepository> links)
        : m_links(std::move(links))
    {
    }

    QCoro::Task<QList<ClassLink>> linksForSchoolYear(QString schoolYear) override;

private:
    std::shared_ptr<IWebUntisMappingRepository> m_links;
};

}  // namespace sorvantik
