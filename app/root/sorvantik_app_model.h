#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/services/theme_mode_store.h"
#include "app/core/utils/responsive.h"

#include <QColor>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The state of the root view: the theme it paints with (mode and accent colour of its
// container) and, for the current window size, the density and font factor of its pages.
class SorvantikAppModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    Q_PROPERTY(int themeChangeDuration READ themeChangeDuration CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY themeChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY themeChanged)
    Q_PROPERTY(QColor windowColor READ windowColor NOTIFY themeChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY themeChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY pageChanged)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY pageChanged)
    Q_PROPERTY(QString density READ density NOTIFY pageChanged)
    Q_PROPERTY(qreal fontScale READ fontScale NOTIFY pageChanged)

public:
    explicit SorvantikAppModel(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Sorvantik"); }
    QString localeName() const { return QStringLiteral("de_DE"); }
    int themeChangeDuration() const { return 200; }

    bool dark() const;
    QColor accentColor() const { return QColor::fromRgba(m_accent); }
    QColor windowColor() const;
    QColor textColor() const;

    qreal windowWidth() const { return m_width; }
    qreal windowHeight() const { return m_height; }
    void setWindowWidth(qreal width);
    void setWindowHeight(qreal height);
    QString density() const { return toString(m_page.density); }
    qreal fontScale() const { return m_page.fontFactor; }

    // The teacher's text scaling: how much larger than usual a text comes out. On the desktop the
    // platform scales text through the screen's logical resolution.
    static double textScaleFactor();

Q_SIGNALS:
    void themeChanged();
    void pageChanged();

private:
    void updatePage();

    ThemeMode m_mode = ThemeMode::system;
    quint32 m_accent = 0xFF007AFF;
    qreal m_width = 0;
    qreal m_height = 0;
    PageDensity m_page;
};

}  // namespace sorvantik
