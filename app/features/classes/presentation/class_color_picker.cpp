/*
 * Builds the swatches from one fixed hue table and runs the dialog for a custom hue. The taken
 * hues held by the model decide which swatches are marked, while the name feeds only the preview
 * title. `chooseCustom` starts a detached coroutine, and its result comes back through
 * `customChosen` without being stored in the model.
 */
#include "app/features/classes/presentation/class_color_picker.h"

#include "app/core/theme/app_design_system.h"
#include "app/core/theme/material_icon.h"
#include "app/features/classes/presentation/class_screen_rules.h"
#include "app/shared/widgets/color/hue_dialog.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace sorvantik {

namespace {

// The picker is held by QPointer because it may be destroyed while the dialog is open.
QCoro::Task<void> pickCustomHue(QPointer<ClassColorPickerModel> picker, HueToColor hueToColor, double initial)
{
    HuePreview preview{QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/ClassHuePreview.qml")), picker.data()};
    const std::optional<double> chosen = co_await showHueDialog(picker.data(), std::move(hueToColor), preview,
                                                                QStringLiteral("Eigene Klassenfarbe"), initial);
    // A dialog that ends without a value emits nothing. A hue of 359.6 rounds to 360 and is
    // reported as 0.
    if (chosen && picker) {
        Q_EMIT picker->customChosen(normalizedHue(*chosen));
    }
}

}  // namespace

const QList<ClassHue>& classHues()
{
    // The names point at string literals, which live as long as the program, so raw pointers are
    // enough. The order is that of the swatches, not ascending: 2 comes last.
    static const QList<ClassHue> hues{
        {19, u"Rot"},      {73, u"Orange"},      {92, u"Bernstein"}, {105, u"Gelb"},
        {116, u"Limette"}, {149, u"Grün"},       {189, u"Blaugrün"}, {209, u"Türkis"},
        {247, u"Blau"},    {278, u"Indigoblau"}, {326, u"Lila"},     {2, u"Rosa"},
    };
    return hues;
}

ClassColorPickerModel::ClassColorPickerModel(QObject* parent)
    : QObject(parent)
{
}

void ClassColorPickerModel::setTakenHues(const QVariantList& hues)
{
    // An equal list emits nothing, so bindings on the swatches do not run again.
    if (hues == m_taken) {
        return;
    }
    m_taken = hues;
    Q_EMIT takenHuesChanged();
}

void ClassColorPickerModel::setName(const QString& name)
{
    if (name == m_name) {
        return;
    }
    m_name = name;
    Q_EMIT nameChanged();
}

QVariantList ClassColorPickerModel::choices() const
{
    QVariantList choices{QVariantMap{{QStringLiteral("value"), QVariant()},
                                     {QStringLiteral("label"), QStringLiteral("Keine Klassenfarbe (Akzentfarbe)")},
                                     {QStringLiteral("taken"), false},
                                     {QStringLiteral("icon"), iconText(materialIcon<"format_color_reset">())}}};
    for (const ClassHue& entry : classHues()) {
        // QVariant compares numbers by value, so a taken 247 marks its swatch even when QML passed
        // it as a double. A taken custom hue such as 250 marks none.
        choices.append(
            QVariantMap{{QStringLiteral("value"), entry.hue},
                        {QStringLiteral("label"), QStringLiteral("Klassenfarbe ") + QString::fromUtf16(entry.name)},
                        {QStringLiteral("taken"), m_taken.contains(entry.hue)},
                        {QStringLiteral("icon"), QString()}});
    }
    return choices;
}

QString ClassColorPickerModel::previewTitle() const
{
    // Trimming serves only the test; a name with outer spaces is shown as typed.
    return m_name.trimmed().isEmpty() ? QStringLiteral("Klasse") : m_name;
}

void ClassColorPickerModel::chooseCustom(const QJSValue& hueToColor, const QVariant& selected, const QColor& primary)
{
    double initial = 0;
    // Undefined and null both mean that no hue is selected, whereas 0 is a real hue and is kept.
    if (selected.isValid() && !selected.isNull()) {
        initial = selected.toDouble();
    } else {
        initial = std::round(AppDesignSystem::hueOf(primary.rgba()));
    }
    detach(pickCustomHue(QPointer(this), hueToColorFrom(hueToColor), initial), LogArea::ui,
           QStringLiteral("Eigene Klassenfarbe"));
}

}  // namespace sorvantik
