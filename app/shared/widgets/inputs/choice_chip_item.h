#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace sorvantik {

// One chip of a choice-chip row. `value` is what choosing the chip selects; values compare by
// value, so a row works with any value type.
struct ChoiceChipItem
{
    Q_GADGET
    Q_PROPERTY(QVariant value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QString icon MEMBER icon)

public:
    QVariant value;
    // May be empty when the icon carries the meaning.
    QString label;
    // Empty for none.
    QString tooltip;
    bool enabled = true;
    // A glyph text; empty for none.
    QString icon;

    // From a ChoiceChipItem or a map of the same keys (a JavaScript object); `enabled` defaults
    // to true.
    static ChoiceChipItem from(const QVariant& entry);
};

// Which chips are selected: those whose value equals `selected`; none when no value does.
QList<bool> choiceChipSelection(const QList<ChoiceChipItem>& items, const QVariant& selected);

}  // namespace sorvantik

Q_DECLARE_METATYPE(sorvantik::ChoiceChipItem)
