#include "app/shared/widgets/inputs/choice_chip_item.h"

#include <QList>
#include <QVariantMap>

namespace sorvantik {

ChoiceChipItem ChoiceChipItem::from(const QVariant& entry)
{
    if (entry.metaType() == QMetaType::fromType<ChoiceChipItem>()) {
        return entry.value<ChoiceChipItem>();
    }
    const QVariantMap map = entry.toMap();
    ChoiceChipItem item;
    item.value = map.value(QStringLiteral("value"));
    item.label = map.value(QStringLiteral("label")).toString();
    item.tooltip = map.value(QStringLiteral("tooltip")).toString();
    item.enabled = map.value(QStringLiteral("enabled"), true).toBool();
    item.icon = map.value(QStringLiteral("icon")).toString();
    return item;
}

QList<bool> choiceChipSelection(const QList<ChoiceChipItem>& items, const QVariant& selected)
{
    QList<bool> flags;
    for (const ChoiceChipItem& item : items) {
        flags.append(selected.isValid() && item.value == selected);
    }
    return flags;
}

}  // namespace sorvantik
