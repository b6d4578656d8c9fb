#pragma once

#include "app/shared/widgets/choice_chip_item.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// What a choice-chip row shows: per item its label, tooltip, icon, whether it can be chosen and
// whether it is the selected one.
class ChoiceChipRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // ChoiceChipItem values or maps with their keys.
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY changed)
    Q_PROPERTY(QVariant selected READ selected WRITE setSelected NOTIFY changed)
    // Maps: label, tooltip, icon, enabled, selected.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)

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

    // Whether tapping the chip reports its value: every enabled chip, the selected one too.
    Q_INVOKABLE bool choosable(int index) const;
    Q_INVOKABLE QVariant valueAt(int index) const;

Q_SIGNALS:
    void changed();

private:
    QVariantList m_items;
    QList<ChoiceChipItem> m_parsed;
    QVariant m_selected;
};

}  // namespace sorvantik
