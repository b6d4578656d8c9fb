#pragma once

#include "app/shared/widgets/color/color_choice.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// The hue slider's texts and colours: the track through the caller's colours for the hues 0, 24 …
// 360, the press overlay in the current hue's colour at 10 %, the value label "N°" and the
// announcement "Farbton N Grad" of the rounded hue.
class HueSliderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal hue READ hue WRITE setHue NOTIFY changed)
    Q_PROPERTY(QJSValue hueToColor READ hueToColorFunction WRITE setHueToColorFunction NOTIFY changed)
    Q_PROPERTY(QVariantList trackColors READ trackColors NOTIFY changed)
    Q_PROPERTY(QColor overlayColor READ overlayColor NOTIFY changed)
    Q_PROPERTY(QString valueLabel READ valueLabel NOTIFY changed)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY changed)

public:
    static constexpr int trackHueStep = 24;
    static constexpr qreal maxHue = 360;

    explicit HueSliderModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    qreal hue() const { return m_hue; }
    void setHue(qreal hue);
    QJSValue hueToColorFunction() const { return m_hueToColorFunction; }
    void setHueToColorFunction(const QJSValue& function);
    void setHueToColor(HueToColor hueToColor);

    QVariantList trackColors() const;
    QColor overlayColor() const;
    QString valueLabel() const;
    QString accessibleValue() const;

Q_SIGNALS:
    void changed();

private:
    qreal m_hue = 0;
    QJSValue m_hueToColorFunction;
    HueToColor m_hueToColor;
};

}  // namespace sorvantik
