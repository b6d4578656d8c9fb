/*
 * Looks the id up in StudentEventRegistry and falls back to the id itself, so a row keeps some
 * text.
 */
#include "app/features/students/presentation/utils/entry_type_label.h"

#include "packages/core/student_event_registry.h"

namespace sorvantik {

QString translateEntryType(const QString& typeId)
{
    if (const std::optional<StudentEventType> type = StudentEventRegistry::tryFromId(typeId)) {
        return type->label;
    }
    return typeId;
}

}  // namespace sorvantik
