/*
 * Publishes a theme to QML through property maps and fades from one set of colours to the next.
 * The target theme is what was asked for last and feeds density, fonts and the plain properties at
 * once; the shown theme is what the colour maps hold now and may lie between two themes. show()
 * sets the target and either publishes it directly or starts the animation, whose steps publish
 * blends of the start and the target. Each publish ends with colorsChanged.
 */
#include "app/core/theme/theme.h"

#include "app/core/theme/app_design_system.h"
#include "app/core/theme/material_icon.h"
#include "app/core/theme/text_styles.h"

#include <QEasingCurve>
#include <QFont>
#include <QVariantAnimation>

#include <cmath>

namespace sorvantik {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

template<typename Set, std::size_t N>
void publishSet(QQmlPropertyMap& map, const Set& set, const std::array<ColorField<Set>, N>& fields)
{
    QVariantHash values;
    for (const ColorField<Set>& field : fields) {
        values.insert(qs(field.name), toQColor(set.*field.member));
    }
    map.insert(values);
}

}  // namespace

// Called when QML writes to a key. Returning the current value undoes the write, while insert()
// from C++ does not come through here and still changes the map.
QVariant ThemeValueMap::updateValue(const QString& key, const QVariant&)
{
    return value(key);
}

Theme::Theme(QObject* parent)
    : QObject(parent)
    , m_color(new ThemeValueMap(this))
    , m_status(new ThemeValueMap(this))
    , m_event(new ThemeValueMap(this))
    , m_seat(new ThemeValueMap(this))
    , m_text(new ThemeValueMap(this))
    , m_fade(new QVariantAnimation(this))
{
    m_fade->setDuration(changeDurationMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::Linear);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& t) { publish(ThemeData::lerp(m_from, m_target, t.toDouble())); });
    // The end publishes the target itself, so the final colours do not rest on the rounding of a
    // blend. Stopping a fade midway does not emit finished.
    connect(m_fade, &QVariantAnimation::finished, this, [this] { publish(m_target); });
    // Until the root view shows its theme, the light theme of the default accent.
    m_target = AppTheme::applyDensity(AppTheme::lightTheme(0xFF007AFF), AppDensity::standard, 1.0);
    publish(m_target);
    publishTexts();
}

Theme::~Theme() = default;

void Theme::show(const ThemeData& theme, bool animate)
{
    // Both comparisons need the old target, so they come before it is replaced.
    const bool textsChange = theme.fontFactor != m_target.fontFactor;
    const bool propertiesChange = theme.density != m_target.density || theme.visualDensity != m_target.visualDensity
                                  || theme.fontFactor != m_target.fontFactor
                                  || theme.scheme.isDark() != m_target.scheme.isDark()
                                  || theme.scheme.surface != m_target.scheme.surface;
    m_fade->stop();
    // Starting from the colours on screen keeps a change during a running fade from jumping: the
    // new fade begins at the blend reached so far.
    m_from = m_shown;
    m_target = theme;
    if (textsChange) {
        publishTexts();
    }
    // Emitted after the target is replaced, as the getters behind these properties read it. A
    // theme that differs only in its accent, with the same surface, changes colours without this
    // signal.
    if (propertiesChange) {
        Q_EMIT changed();
    }
    if (animate && m_from != m_target) {
        m_fade->start();
    } else {
        publish(m_target);
    }
}

void Theme::publish(const ThemeData& theme)
{
    // Set before the signal at the end, so that listeners calling shown() or classAccent() get the
    // new colours.
    m_shown = theme;
    const ColorScheme& scheme = theme.scheme;
    QVariantHash colors;
    for (const ColorField<ColorScheme>& role : colorSchemeRoles) {
        colors.insert(qs(role.name), toQColor(scheme.*role.member));
    }
    colors.insert(QStringLiteral("pageBackground"), toQColor(theme.pageBackground));
    colors.insert(QStringLiteral("focusColor"), toQColor(theme.focusColor));
    colors.insert(QStringLiteral("contour"), toQColor(AppDesignSystem::contour(scheme)));
    colors.insert(QStringLiteral("menuBandColor"), toQColor(AppDesignSystem::menuBandColor(scheme)));
    colors.insert(QStringLiteral("shellGround"), toQColor(AppDesignSystem::shellGround(scheme)));
    colors.insert(QStringLiteral("hoverTint"), toQColor(AppDesignSystem::hoverTint(scheme)));
    colors.insert(QStringLiteral("focusWash"), toQColor(AppDesignSystem::focusWash(scheme)));
    colors.insert(QStringLiteral("focusRing"), toQColor(AppDesignSystem::focusRing(scheme, 0).color));
    colors.insert(QStringLiteral("cardHairline"), toQColor(AppDesignSystem::cardHairline(scheme).color));
    colors.insert(QStringLiteral("shadow"), toQColor(AppDesignSystem::lightModeShadow().color));
    m_color->insert(colors);
    publishSet(*m_status, AppTheme::statusColors(theme), statusColorFields);
    // A theme without its own event or seating colours gets sets derived from its scheme, so these
    // maps are filled either way.
    publishSet(*m_event, theme.eventColors.value_or(EventColorsExtension::fromScheme(scheme)), eventColorFields);
    publishSet(*m_seat, theme.seatingTileColors.value_or(SeatingTileColors::fromScheme(scheme)), seatingTileFields);
    Q_EMIT colorsChanged();
}

void Theme::publishTexts()
{
    QVariantHash fonts;
    for (const TextStyle& style : appTextStyles) {
        QFont font(fontFamily());
        // Pixel sizes are whole numbers: at factor 1.15 a size of 14 becomes 16.1 and is set as
        // 16. Letter spacing is not scaled.
        font.setPixelSize(int(std::lround(style.pixelSize * m_target.fontFactor)));
        font.setWeight(QFont::Weight(style.weight));
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
        fonts.insert(qs(style.name), font);
    }
    m_text->insert(fonts);
}

qreal Theme::focusRingWidth() const
{
    return AppDesignSystem::focusRing(m_target.scheme, 0).width;
}

QString Theme::fontFamily() const
{
    return qs(appFontFamily);
}

QString Theme::iconFontFamily() const
{
    // The namespace is spelled out because the method of the same name hides the constant here.
    return qs(sorvantik::iconFontFamily);
}

qreal Theme::cardHairlineWidth() const
{
    return AppDesignSystem::cardHairline(m_target.scheme).width;
}

QColor Theme::classAccent(const QVariant& hue) const
{
    // Undefined and null from QML both mean no hue; 0 is a valid hue and must not be taken for a
    // missing one.
    const std::optional<int> classHue = hue.isValid() && !hue.isNull() ? std::optional<int>(hue.toInt()) : std::nullopt;
    return toQColor(AppDesignSystem::classAccent(m_shown.scheme, m_shown.brightness(), classHue));
}

QColor Theme::holidayTint(const QColor& base) const
{
    return toQColor(AppDesignSystem::holidayTint(m_shown.scheme, base.rgba()));
}

}  // namespace sorvantik
