#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "app/core/theme/color/argb.h"
#include "packages/core/async/stream.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

class Container;

struct AccentPreset
{
    const char16_t* name;
    Argb color;
};
// The eight accent presets in their order.
const QList<AccentPreset>& accentPresets();

// The accent colour of the settings: the presets drawn for the brightness shown, the one equal to
// the local accent colour marked, and the custom hue. A choice is applied here at once and
// stored as the synchronised setting; a preset stores its own value, a custom hue the light
// accent variant of that hue.
class ThemeColorPicker : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString heading READ heading CONSTANT)
    // The theme shown is dark: the swatches show the dark accent variants.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    // {"value", "color", "label", "taken", "icon"} per preset; the value is the preset's colour.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY darkChanged)
    // The local accent colour (ARGB).
    Q_PROPERTY(QVariant selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QString customLabel READ customLabel CONSTANT)

public:
    explicit ThemeColorPicker(QObject* parent = nullptr);

    QString heading() const { return QStringLiteral("Akzentfarbe"); }
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    QVariantList choices() const;
    QVariant selected() const { return QVariant::fromValue<quint32>(m_current); }
    QString customLabel() const { return QStringLiteral("Eigene Akzentfarbe wählen"); }

    // The custom swatch's colour for a hue: the dark accent variant in a dark theme, else the light.
    Q_INVOKABLE QColor hueColor(qreal hue) const;
    // A preset by its value.
    Q_INVOKABLE void choose(const QVariant& value);
    // The hue dialog "Eigene Akzentfarbe" at the hue of the current accent colour.
    Q_INVOKABLE void chooseCustom();
    // Applies the colour and stores it; the outcome is reported while the picker is shown.
    void save(Argb color);

Q_SIGNALS:
    void darkChanged();
    void selectedChanged();

private:
    void followSession(const std::shared_ptr<Container>& session);

    bool m_dark = false;
    Argb m_current = 0;
    std::shared_ptr<Container> m_session;
};

// The hue dialog's preview of an accent hue: its light and dark variants side by side.
class AccentHuePreviewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Die Akzentfarbe öffnet den Dialog.")
    Q_PROPERTY(QString lightLabel READ lightLabel CONSTANT)
    Q_PROPERTY(QString darkLabel READ darkLabel CONSTANT)

public:
    using QObject::QObject;

    QString lightLabel() const { return QStringLiteral("Hell"); }
    QString darkLabel() const { return QStringLiteral("Dunkel"); }
    Q_INVOKABLE QColor lightFor(qreal hue) const;
    Q_INVOKABLE QColor darkFor(qreal hue) const;
};

}  // namespace sorvantik
