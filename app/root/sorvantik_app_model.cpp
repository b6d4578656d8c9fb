/*
 * Works out the theme the window shows from the theme mode, accent colour, window size and screen
 * scale, and hands it to the attached Theme. The setters and provider watches store their input
 * and call update(), which builds the page theme and stops if it equals the last one. Changes of
 * mode or accent fade; changes of size do not.
 */
#include "app/root/sorvantik_app_model.h"

#include "app/core/providers/theme_providers.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

namespace sorvantik {

SorvantikAppModel::SorvantikAppModel(QObject* parent)
    : ViewModel(parent)
{
    watch(themeServiceProvider, [this](ThemeMode mode) {
        if (mode != m_mode) {
            m_mode = mode;
            Q_EMIT themeChanged();
            update(true);
        }
    });
    watch(themeColorProvider, [this](quint32 argb) {
        if (argb != m_accent) {
            m_accent = argb;
            // The cached light and dark themes were built from the old accent, so they are dropped
            // before update() builds them again. A change of mode or size keeps them.
            m_themes.reset();
            Q_EMIT themeChanged();
            update(true);
        }
    });
    update(false);
}

void SorvantikAppModel::setTheme(Theme* theme)
{
    if (theme == m_theme) {
        return;
    }
    m_theme = theme;
    Q_EMIT themeTargetChanged();
    if (m_theme) {
        // The page theme may have been computed before there was a target, and update() skips an
        // unchanged page, so a new target gets the current one here.
        m_theme->show(m_page, false);
    }
}

bool SorvantikAppModel::dark() const
{
    switch (m_mode) {
    case ThemeMode::light:
        return false;
    case ThemeMode::dark:
        return true;
    case ThemeMode::system:
        break;
    }
    // The system's choice shows in its window colour.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void SorvantikAppModel::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(width, m_width)) {
        return;
    }
    m_width = width;
    update(false);
}

void SorvantikAppModel::setWindowHeight(qreal height)
{
    if (qFuzzyCompare(height, m_height)) {
        return;
    }
    m_height = height;
    update(false);
}

double SorvantikAppModel::textScaleFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 dpi counts as 1.0, so 120 dpi gives 1.25 and 144 dpi gives 1.5.
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

void SorvantikAppModel::update(bool fade)
{
    if (!m_themes) {
        m_themes.emplace(AppTheme::lightTheme(m_accent), AppTheme::darkTheme(m_accent));
    }
    const ThemeData& modeTheme = dark() ? m_themes->second : m_themes->first;
    ThemeData page =
        paperGroundTheme(AppTheme::applyDensity(modeTheme, appDensityFor(m_width, m_height), textScaleFactor()));
    if (page == m_page) {
        return;
    }
    // Compared before m_page is overwritten. A change of colours alone reaches the Theme through
    // show() without emitting pageChanged.
    const bool densityChanged = page.density != m_page.density || page.fontFactor != m_page.fontFactor;
    m_page = std::move(page);
    if (densityChanged) {
        Q_EMIT pageChanged();
    }
    if (m_theme) {
        m_theme->show(m_page, fade);
    }
}

}  // namespace sorvantik
