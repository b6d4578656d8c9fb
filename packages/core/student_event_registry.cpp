/*
 * Holds the fixed event types and finds them by id. Each type is a local static, built on first
 * use and then shared by reference; the list holds copies of them, and both lookups go through
 * that list, so a new type is found only once it is added there.
 */
#include "packages/core/student_event_registry.h"

#include "packages/core/app_error.h"

namespace sorvantik {

const StudentEventType& StudentEventRegistry::homeworkMissing()
{
    static const StudentEventType type{QStringLiteral("homework_missing"), QStringLiteral("Hausaufgaben vergessen"),
                                       QStringLiteral("HA")};
    return type;
}

const StudentEventType& StudentEventRegistry::materialMissing()
{
    static const StudentEventType type{QStringLiteral("material_missing"), QStringLiteral("Material vergessen"),
                                       QStringLiteral("MA")};
    return type;
}

const QList<StudentEventType>& StudentEventRegistry::all()
{
    static const QList<StudentEventType> types{homeworkMissing(), materialMissing()};
    return types;
}

std::optional<StudentEventType> StudentEventRegistry::tryFromId(const QString& id)
{
    for (const auto& type : all()) {
        // The comparison is exact and case-sensitive: "Homework_missing" finds nothing.
        if (type.id == id) {
            return type;
        }
    }
    return std::nullopt;
}

StudentEventType StudentEventRegistry::fromId(const QString& id)
{
    if (auto type = tryFromId(id)) {
        return *type;
    }
    // The id is passed a second time on its own, next to the message that contains it.
    throw FormatException(QStringLiteral("Unbekannter StudentEventType: ") + id, id);
}

}  // namespace sorvantik
