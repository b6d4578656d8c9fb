#pragma once

#include "app/core/theme/app_theme.h"

#include <QColor>
#include <QObject>
#include <QQmlPropertyMap>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

class QVariantAnimation;

namespace sorvantik {

// A map QML reads but cannot write: the theme's colours and text styles by name.
class ThemeValueMap : public QQmlPropertyMap
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ThemeValueMap(QObject* parent = nullptr)
        : QQmlPropertyMap(this, parent)
    {
    }

protected:
    QVariant updateValue(const QString& key, const QVariant& input) override;
};

// The theme as QML sees it, one per engine: every colour role (`Theme.color.primary`), the
// design tokens (`Theme.color.hoverTint`), the colour extensions (`Theme.status.success`,
// `Theme.event.lateContainer`, `Theme.seat.tile`), the text styles scaled by the font factor
// (`Theme.text.bodyMedium`) and the density. The root view feeds it; a change of colours fades
// over 200 ms, a change of density applies at once.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(sorvantik::ThemeValueMap* color READ color CONSTANT)
    Q_PROPERTY(sorvantik::ThemeValueMap* status READ status CONSTANT)
    Q_PROPERTY(sorvantik::ThemeValueMap* event READ eventColors CONSTANT)
    Q_PROPERTY(sorvantik::ThemeValueMap* seat READ seat CONSTANT)
    Q_PROPERTY(sorvantik::ThemeValueMap* text READ text CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(int changeDuration READ changeDuration CONSTANT)
    Q_PROPERTY(qreal cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(qreal fieldRadius READ fieldRadius CONSTANT)
    Q_PROPERTY(qreal focusRingWidth READ focusRingWidth CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor paperColor READ paperColor NOTIFY changed)
    Q_PROPERTY(QString density READ density NOTIFY changed)
    Q_PROPERTY(int visualDensity READ visualDensity NOTIFY changed)
    Q_PROPERTY(qreal fontFactor READ fontFactor NOTIFY changed)
    Q_PROPERTY(qreal controlHeight READ controlHeight NOTIFY changed)
    Q_PROPERTY(qreal cardHairlineWidth READ cardHairlineWidth NOTIFY changed)
    Q_PROPERTY(bool cardShadow READ cardShadow NOTIFY changed)

public:
    explicit Theme(QObject* parent = nullptr);
    ~Theme() override;

    static constexpr int changeDurationMs = 200;

    // Shows the theme; with `animate` its colours fade in from those shown now.
    void show(const ThemeData& theme, bool animate);
    const ThemeData& target() const { return m_target; }
    const ThemeData& shown() const { return m_shown; }

    ThemeValueMap* color() const { return m_color; }
    ThemeValueMap* status() const { return m_status; }
    // Not event(): that would hide QObject::event.
    ThemeValueMap* eventColors() const { return m_event; }
    ThemeValueMap* seat() const { return m_seat; }
    ThemeValueMap* text() const { return m_text; }
    QString fontFamily() const;
    QString iconFontFamily() const;
    int changeDuration() const { return changeDurationMs; }
    qreal cardRadius() const { return 12; }
    qreal fieldRadius() const { return 12; }
    // The keyboard ring's border (`Theme.color.focusRing` is its colour).
    qreal focusRingWidth() const;
    bool dark() const { return m_target.scheme.isDark(); }
    // The ground of the paper grain: the surface of the theme shown last, never a colour in
    // between, so the grain is not painted again on every step of a fade.
    QColor paperColor() const { return toQColor(m_target.scheme.surface); }
    QString density() const { return toString(m_target.density); }
    int visualDensity() const { return m_target.visualDensity; }
    qreal fontFactor() const { return m_target.fontFactor; }
    // A standard control is 40 high; each unit of visual density adds 4.
    qreal controlHeight() const { return 40 + AppTheme::densityStep * m_target.visualDensity; }
    qreal cardHairlineWidth() const;
    bool cardShadow() const { return !dark(); }

    // The colour of a class by its hue (an integer), or the primary colour when it has none.
    Q_INVOKABLE QColor classAccent(const QVariant& hue) const;
    Q_INVOKABLE QColor holidayTint(const QColor& base) const;

Q_SIGNALS:
    void changed();
    // Every step of a fade and every new theme: C++ readers of shown() follow this.
    void colorsChanged();

private:
    void publish(const ThemeData& theme);
    void publishTexts();

    ThemeValueMap* m_color;
    ThemeValueMap* m_status;
    ThemeValueMap* m_event;
    ThemeValueMap* m_seat;
    ThemeValueMap* m_text;
    QVariantAnimation* m_fade;
    ThemeData m_from;
    ThemeData m_target;
    ThemeData m_shown;
};

}  // namespace sorvantik
