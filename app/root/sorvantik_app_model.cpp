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
        }
    });
    watch(themeColorProvider, [this](quint32 argb) {
        if (argb != m_accent) {
            m_accent = argb;
            Q_EMIT themeChanged();
        }
    });
    updatePage();
}

bool SorvantikAppModel::dark() const
{
    switch (m_mode) {
    case ThemeMode::light: return false;
    case ThemeMode::dark: return true;
    case ThemeMode::system: break;
    }
    // The system's choice shows in its window colour.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor SorvantikAppModel::windowColor() const
{
    return dark() ? QColor(0x1c, 0x1b, 0x1f) : QColor(0xf7, 0xf5, 0xf0);
}

QColor SorvantikAppModel::textColor() const
{
    return dark() ? QColor(0xe6, 0xe1, 0xe5) : QColor(0x1c, 0x1b, 0x1f);
}

void SorvantikAppModel::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(width, m_width)) {
        return;
    }
    m_width = width;
    updatePage();
}

void SorvantikAppModel::setWindowHeight(qreal height)
{
    if (qFuzzyCompare(height, m_height)) {
        return;
    }
    m_height = height;
    updatePage();
}

double SorvantikAppModel::textScaleFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

void SorvantikAppModel::updatePage()
{
    m_page = applyDensity(appDensityFor(m_width, m_height), textScaleFactor());
    Q_EMIT pageChanged();
}

}  // namespace sorvantik
