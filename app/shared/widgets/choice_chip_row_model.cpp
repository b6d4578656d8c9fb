/*
 * Parses the items of a chip row once, when they are set, and builds the chip maps from the parsed
 * list and the selected value on each read. choosable() and valueAt() index the same parsed list,
 * so an index there is the position in chips().
 */
#include "app/shared/widgets/choice_chip_row_model.h"

#include <QVariantMap>

namespace sorvantik {

void ChoiceChipRowModel::setItems(const QVariantList& items)
{
    m_items = items;
    m_parsed.clear();
    for (const QVariant& entry : items) {
        m_parsed.append(ChoiceChipItem::from(entry));
    }
    Q_EMIT changed();
}

void ChoiceChipRowModel::setSelected(const QVariant& selected)
{
    // QVariant compares numbers across types, so int 1 equals double 1.0; the type check still
    // lets such a change through.
    if (m_selected == selected && m_selected.metaType() == selected.metaType()) {
        return;
    }
    m_selected = selected;
    Q_EMIT changed();
}

QVariantList ChoiceChipRowModel::chips() const
{
    // Indexed by item position below, so it must hold a flag for every parsed item.
    const QList<bool> selection = choiceChipSelection(m_parsed, m_selected);
    QVariantList chips;
    for (qsizetype i = 0; i < m_parsed.size(); ++i) {
        const ChoiceChipItem& item = m_parsed[i];
        chips.append(QVariantMap{
            {QStringLiteral("label"), item.label},
            {QStringLiteral("tooltip"), item.tooltip},
            {QStringLiteral("icon"), item.icon},
            {QStringLiteral("enabled"), item.enabled},
            {QStringLiteral("selected"), selection[i]},
        });
    }
    return chips;
}

bool ChoiceChipRowModel::choosable(int index) const
{
    return index >= 0 && index < m_parsed.size() && m_parsed[index].enabled;
}

QVariant ChoiceChipRowModel::valueAt(int index) const
{
    // An index outside the list gives an invalid QVariant.
    return index >= 0 && index < m_parsed.size() ? m_parsed[index].value : QVariant();
}

}  // namespace sorvantik
