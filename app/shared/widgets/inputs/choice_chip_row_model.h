#pragma once

#include "app/shared/widgets/inputs/choice_chip_item.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// What a choice-chip row shows: per item its label, tooltip, icon and whether it can be chosen,
// and apart from them which one is selected, so that a new selection keeps the chips (and the
// keyboard focus on one of them).
class ChoiceChipRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // ChoiceChipItem values or maps with their keys.
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(QVariant selected READ selected WRITE setSelected NOTIFY selectionChanged)
    // Maps: label, tooltip, icon, enabled.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY itemsChanged)
    // One flag per chip.
    Q_PROPERTY(QVariantList selection READ selection NOTIFY selectionChanged)

public:
    explicit ChoiceChipRowModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QVariantList items() const { return m_items; }
    void setItems(const QVariantList& items);
    QVariant selected() const { return m_selected; }
    void setSelected(const QVariant& selected);
    QVariantList chips() const;
    QVariantList selection() const;

    // Whether tapping the chip reports its value: every enabled chip, the selected one too.
    Q_INVOKABLE bool choosable(int index) const;
    Q_INVOKABLE QVariant valueAt(int index) const;

Q_SIGNALS:
    void itemsChanged();
    void selectionChanged();

private:
    QVariantList m_items;
    QList<ChoiceChipItem> m_parsed;
    QVariant m_selected;
};

}  // namespace sorvantik
