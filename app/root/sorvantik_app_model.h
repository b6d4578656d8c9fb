#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/services/theme_mode_store.h"
#include "app/core/theme/app_theme.h"
#include "app/core/theme/theme.h"
#include "app/core/utils/responsive.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The state of the root view: the theme it paints with (mode and accent colour of its
// container, both themes built from the accent) and, for the current window size, the density
// and font factor of its pages. It shows the result in the Theme it is given.
class SorvantikAppModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    Q_PROPERTY(sorvantik::Theme* theme READ theme WRITE setTheme NOTIFY themeTargetChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY themeChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY themeChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY pageChanged)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY pageChanged)
    Q_PROPERTY(QString density READ density NOTIFY pageChanged)
    Q_PROPERTY(qreal fontScale READ fontScale NOTIFY pageChanged)

public:
    explicit SorvantikAppModel(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Sorvantik"); }
    QString localeName() const { return QStringLiteral("de_DE"); }

    Theme* theme() const { return m_theme; }
    void setTheme(Theme* theme);
    bool dark() const;
    QColor accentColor() const { return QColor::fromRgba(m_accent); }

    qreal windowWidth() const { return m_width; }
    qreal windowHeight() const { return m_height; }
    void setWindowWidth(qreal width);
    void setWindowHeight(qreal height);
    QString density() const { return toString(m_page.density); }
    qreal fontScale() const { return m_page.fontFactor; }
    // The theme the pages get now: the mode's theme of the accent, with the window's density,
    // on the paper ground.
    const ThemeData& pageTheme() const { return m_page; }

    // The teacher's text scaling: how much larger than usual a text comes out. On the desktop the
    // platform scales text through the screen's logical resolution.
    static double textScaleFactor();

Q_SIGNALS:
    void themeChanged();
    void themeTargetChanged();
    void pageChanged();

private:
    // A new mode or accent fades in; a new density applies at once.
    void update(bool fade);

    ThemeMode m_mode = ThemeMode::system;
    quint32 m_accent = 0xFF007AFF;
    std::optional<std::pair<ThemeData, ThemeData>> m_themes;  // light and dark of m_accent
    qreal m_width = 0;
    qreal m_height = 0;
    ThemeData m_page;
    QPointer<Theme> m_theme;
};

}  // namespace sorvantik
