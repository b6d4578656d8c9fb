/*
 * Fetches the stored mappings of one school year and reduces each to its pair of class and subject
 * id.
 */
#include "app/core/providers/adapters/class_link_inventory_adapter.h"

namespace sorvantik {

QCoro::Task<QList<ClassLink>> ClassLinkInventoryAdapter::linksForSchoolYear(QString schoolYear)
{
    const auto links = m_links;
    auto read = links->getMappingsForSchoolYear(std::move(schoolYear));
    const QList<WebUntisMappingEntity> mappings = co_await std::move(read);
    QList<ClassLink> result;
    result.reserve(mappings.size());
    for (const WebUntisMappingEntity& mapping : mappings) {
        // Order and duplicates are kept; no mappings give an empty list.
        result.append(ClassLink{mapping.untisClassId, mapping.untisSubjectId});
    }
    co_return result;
}

}  // namespace sorvantik
