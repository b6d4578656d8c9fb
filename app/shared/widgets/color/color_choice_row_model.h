#pragma once

#include "app/shared/widgets/color/color_choice.h"

#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// What a colour row shows: one entry per predefined swatch (value, colour, icon, accessible
// name, the caption "vergeben" under a taken one), which of them is selected (apart from the
// entries, so a new selection keeps the swatches and the keyboard focus), and the custom swatch,
// which is selected when no choice's value equals `selected` and is painted through the
// caller's colours for the hues 0, 45 … 360.
class ColorChoiceRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // ColorChoice values or maps with their keys.
    Q_PROPERTY(QVariantList choices READ choices WRITE setChoices NOTIFY choicesChanged)
    Q_PROPERTY(QVariant selected READ selected WRITE setSelected NOTIFY selectionChanged)
    // A function from a hue to a colour.
    Q_PROPERTY(QJSValue hueToColor READ hueToColorFunction WRITE setHueToColorFunction NOTIFY hueToColorChanged)
    // Maps: value, color, icon, accessibleName, caption, taken.
    Q_PROPERTY(QVariantList swatches READ swatches NOTIFY choicesChanged)
    // One flag per swatch.
    Q_PROPERTY(QVariantList selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(bool customSelected READ customSelected NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList customColors READ customColors NOTIFY hueToColorChanged)
    Q_PROPERTY(QString customIcon READ customIcon CONSTANT)

public:
    static constexpr int customHueStep = 45;

    explicit ColorChoiceRowModel(QObject* parent = nullptr);

    QVariantList choices() const { return m_choices; }
    void setChoices(const QVariantList& choices);
    QVariant selected() const { return m_selected; }
    void setSelected(const QVariant& selected);
    QJSValue hueToColorFunction() const { return m_hueToColorFunction; }
    void setHueToColorFunction(const QJSValue& function);
    // For C++ callers and tests.
    void setHueToColor(HueToColor hueToColor);

    QVariantList swatches() const;
    QVariantList selection() const;
    bool customSelected() const;
    QVariantList customColors() const;
    QString customIcon() const;

    // The value of the predefined swatch at the index; invalid outside the list.
    Q_INVOKABLE QVariant valueAt(int index) const;

Q_SIGNALS:
    void choicesChanged();
    void selectionChanged();
    void hueToColorChanged();

private:
    QVariantList m_choices;
    QList<ColorChoice> m_parsed;
    QVariant m_selected;
    QJSValue m_hueToColorFunction;
    HueToColor m_hueToColor;
};

}  // namespace sorvantik
