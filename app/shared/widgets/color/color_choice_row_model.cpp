/*
 * Backs a row of colour swatches plus one custom swatch. Choices are parsed when set, and the
 * swatch maps, the selection flags and the custom colours are computed on each read. Three signals
 * split the state, so that a new selection or hue function does not make bindings rebuild the
 * swatches. Flags, swatches and valueAt() share the order of the parsed list.
 */
#include "app/shared/widgets/color/color_choice_row_model.h"

#include "app/core/theme/material_icon.h"

#include <QVariantMap>

namespace sorvantik {

ColorChoiceRowModel::ColorChoiceRowModel(QObject* parent)
    : QObject(parent)
{
}

void ColorChoiceRowModel::setChoices(const QVariantList& choices)
{
    // An equal list keeps the swatches (and a swatch's keyboard focus).
    if (choices == m_choices) {
        return;
    }
    m_choices = choices;
    m_parsed.clear();
    for (const QVariant& entry : choices) {
        m_parsed.append(ColorChoice::from(entry));
    }
    Q_EMIT choicesChanged();
    // The flags depend on the choices as well as on the selected value, so a new list invalidates
    // them too.
    Q_EMIT selectionChanged();
}

void ColorChoiceRowModel::setSelected(const QVariant& selected)
{
    // The type is compared as well because QVariant treats int 2 and double 2.0 as equal.
    if (m_selected == selected && m_selected.metaType() == selected.metaType()) {
        return;
    }
    m_selected = selected;
    Q_EMIT selectionChanged();
}

void ColorChoiceRowModel::setHueToColorFunction(const QJSValue& function)
{
    m_hueToColorFunction = function;
    // The callable is derived once here; a value that is not callable leaves it empty, and
    // customColors() then returns an empty list.
    m_hueToColor = hueToColorFrom(function);
    Q_EMIT hueToColorChanged();
}

void ColorChoiceRowModel::setHueToColor(HueToColor hueToColor)
{
    m_hueToColor = std::move(hueToColor);
    Q_EMIT hueToColorChanged();
}

QVariantList ColorChoiceRowModel::swatches() const
{
    QVariantList swatches;
    for (const ColorChoice& choice : m_parsed) {
        swatches.append(QVariantMap{
            {QStringLiteral("value"), choice.value},
            {QStringLiteral("color"), choice.color},
            {QStringLiteral("icon"), choice.icon},
            {QStringLiteral("accessibleName"), choice.accessibleName()},
            {QStringLiteral("caption"), choice.taken ? QStringLiteral("vergeben") : QString()},
            {QStringLiteral("taken"), choice.taken},
        });
    }
    return swatches;
}

QVariantList ColorChoiceRowModel::selection() const
{
    QVariantList flags;
    for (const ColorChoice& choice : m_parsed) {
        // Choices that share a value are all flagged, since each is compared on its own.
        flags.append(choice.value == m_selected);
    }
    return flags;
}

bool ColorChoiceRowModel::customSelected() const
{
    for (const ColorChoice& choice : m_parsed) {
        if (choice.value == m_selected) {
            return false;
        }
    }
    // Also reached with an empty list of choices, so the custom swatch then counts as selected.
    return true;
}

QVariantList ColorChoiceRowModel::customColors() const
{
    QVariantList colors;
    // A step of 45 yields nine colours, from hue 0 to hue 360.
    for (const QColor& color : hueColors(m_hueToColor, customHueStep)) {
        colors.append(color);
    }
    return colors;
}

QString ColorChoiceRowModel::customIcon() const
{
    return iconText(materialIcon<"tune">());
}

QVariant ColorChoiceRowModel::valueAt(int index) const
{
    return index >= 0 && index < m_parsed.size() ? m_parsed[index].value : QVariant();
}

}  // namespace sorvantik
