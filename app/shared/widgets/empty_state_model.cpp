#include "app/shared/widgets/empty_state_model.h"

#include "app/core/theme/material_icon.h"

namespace sorvantik {

void EmptyStateModel::setActionLabel(const QString& label)
{
    if (label == m_actionLabel) {
        return;
    }
    m_actionLabel = label;
    Q_EMIT changed();
}

void EmptyStateModel::setHasHandler(bool hasHandler)
{
    if (hasHandler == m_hasHandler) {
        return;
    }
    m_hasHandler = hasHandler;
    Q_EMIT changed();
}

QVariantMap EmptyStates::noStudentsAddElsewhere()
{
    return {
        {QStringLiteral("title"), QStringLiteral("Noch keine Lernenden")},
        {QStringLiteral("message"),
         QStringLiteral("Lernende fügst du in der Klassenliste hinzu – danach kannst du hier erfassen.")},
        {QStringLiteral("icon"), iconText(materialIcon<"group_off">())},
        {QStringLiteral("actionLabel"), QStringLiteral("Zur Klassenliste")},
        {QStringLiteral("actionIcon"), iconText(materialIcon<"arrow_back">())},
    };
}

}  // namespace sorvantik
