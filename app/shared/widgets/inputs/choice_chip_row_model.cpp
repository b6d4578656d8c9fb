#include "app/shared/widgets/inputs/choice_chip_row_model.h"

#include <QVariantMap>

namespace sorvantik {

void ChoiceChipRowModel::setItems(const QVariantList& items)
{
    // An equal list keeps the chips (and a chip's keyboard focus).
    if (items == m_items) {
        return;
    }
    m_items = items;
    m_parsed.clear();
    for (const QVariant& entry : items) {
        m_parsed.append(ChoiceChipItem::from(entry));
    }
    Q_EMIT itemsChanged();
    Q_EMIT selectionChanged();
}

void ChoiceChipRowModel::setSelected(const QVariant& selected)
{
    if (m_selected == selected && m_selected.metaType() == selected.metaType()) {
        return;
    }
    m_selected = selected;
    Q_EMIT selectionChanged();
}

QVariantList ChoiceChipRowModel::chips() const
{
    QVariantList chips;
    for (const ChoiceChipItem& item : m_parsed) {
        chips.append(QVariantMap{
            {QStringLiteral("label"), item.label},
            {QStringLiteral("tooltip"), item.tooltip},
            {QStringLiteral("icon"), item.icon},
            {QStringLiteral("enabled"), item.enabled},
        });
    }
    return chips;
}

QVariantList ChoiceChipRowModel::selection() const
{
    QVariantList flags;
    for (const bool selected : choiceChipSelection(m_parsed, m_selected)) {
        flags.append(selected);
    }
    return flags;
}

bool ChoiceChipRowModel::choosable(int index) const
{
    return index >= 0 && index < m_parsed.size() && m_parsed[index].enabled;
}

QVariant ChoiceChipRowModel::valueAt(int index) const
{
    return index >= 0 && index < m_parsed.size() ? m_parsed[index].value : QVariant();
}

}  // namespace sorvantik
