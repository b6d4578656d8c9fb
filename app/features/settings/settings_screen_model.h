#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "packages/injection/container.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// The settings work area: its groups, their rows, and what each row opens. Only the rows whose
// dialogs, screens and flows exist in this build are offered.
class SettingsScreenModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString generalTitle READ generalTitle CONSTANT)
    Q_PROPERTY(QString appearanceLabel READ appearanceLabel CONSTANT)
    // "System", "Hell", "Dunkel": the theme modes system, light and dark.
    Q_PROPERTY(QStringList themeOptions READ themeOptions CONSTANT)
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY themeIndexChanged)
    Q_PROPERTY(QString regionLabel READ regionLabel CONSTANT)
    // Country name · region name of the session's selection (an unknown code as itself); empty
    // while there is no session or the selection cannot be derived.
    Q_PROPERTY(QString regionSubtitle READ regionSubtitle NOTIFY regionSubtitleChanged)
    Q_PROPERTY(QString holidaysLabel READ holidaysLabel CONSTANT)
    Q_PROPERTY(QString holidaysInfo READ holidaysInfo CONSTANT)
    Q_PROPERTY(QString shortcutsLabel READ shortcutsLabel CONSTANT)
    Q_PROPERTY(QString shortcutsSubtitle READ shortcutsSubtitle CONSTANT)
    Q_PROPERTY(QString accountTitle READ accountTitle CONSTANT)
    Q_PROPERTY(QString changePasswordLabel READ changePasswordLabel CONSTANT)
    Q_PROPERTY(QString changePasswordInfo READ changePasswordInfo CONSTANT)
    Q_PROPERTY(QString logoutLabel READ logoutLabel CONSTANT)
    Q_PROPERTY(QString logoutInfo READ logoutInfo CONSTANT)
    Q_PROPERTY(QString linksTitle READ linksTitle CONSTANT)
    Q_PROPERTY(QString webLoginLabel READ webLoginLabel CONSTANT)
    Q_PROPERTY(QString webLoginInfo READ webLoginInfo CONSTANT)
    Q_PROPERTY(QString deviceSecurityTitle READ deviceSecurityTitle CONSTANT)
    Q_PROPERTY(QString legalTitle READ legalTitle CONSTANT)
    // "Version " and the app's version; empty when the platform reported none.
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // {"key", "label"} per legal document, in order.
    Q_PROPERTY(QVariantList legalDocuments READ legalDocuments CONSTANT)
    Q_PROPERTY(QString arrowGlyph READ arrowGlyph CONSTANT)
    Q_PROPERTY(QString logoutGlyph READ logoutGlyph CONSTANT)

public:
    explicit SettingsScreenModel(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Einstellungen"); }
    QString generalTitle() const { return QStringLiteral("Allgemein"); }
    QString appearanceLabel() const { return QStringLiteral("Erscheinungsbild"); }
    QStringList themeOptions() const;
    int themeIndex() const { return m_themeIndex; }
    QString regionLabel() const { return QStringLiteral("Land & Region"); }
    QString regionSubtitle() const { return m_regionSubtitle; }
    QString holidaysLabel() const { return QStringLiteral("Ferien & Feiertage"); }
    QString holidaysInfo() const { return QStringLiteral("Ferien anzeigen und anpassen"); }
    QString accountTitle() const { return QStringLiteral("Account & Sicherheit"); }
    QString shortcutsLabel() const { return QStringLiteral("Tastaturkürzel"); }
    QString shortcutsSubtitle() const { return QStringLiteral("Bedienung mit Pfeilen, Enter, Ziffern und Esc"); }
    QString changePasswordLabel() const { return QStringLiteral("Passwort ändern"); }
    QString changePasswordInfo() const
    {
        return QStringLiteral("Meldet deine anderen Geräte ab; Daten und 12 Wörter bleiben gültig");
    }
    QString logoutLabel() const { return QStringLiteral("Abmelden"); }
    QString logoutInfo() const { return QStringLiteral("Lokale Daten werden von diesem Gerät entfernt"); }
    QString linksTitle() const { return QStringLiteral("Verknüpfungen"); }
    QString webLoginLabel() const { return QStringLiteral("Im Browser anmelden"); }
    QString webLoginInfo() const { return QStringLiteral("Dieses Gerät mit dem Web-Login verknüpfen"); }
    QString deviceSecurityTitle() const { return QStringLiteral("Gerätesicherheit"); }
    QString legalTitle() const { return QStringLiteral("Rechtliches"); }
    QString versionText() const;
    QVariantList legalDocuments() const;
    QString arrowGlyph() const;
    QString logoutGlyph() const;

    // Stores the chosen theme mode at once.
    Q_INVOKABLE void chooseTheme(int index);
    // The sign-out flow: it asks first, then removes the local data and shows the login screen.
    Q_INVOKABLE void openKeyboardShortcuts();
    // The region picker of the open session.
    Q_INVOKABLE void openRegionPicker();
    // The holiday calendar of the open session ("Ferienkalender").
    Q_INVOKABLE void openHolidays();
    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void logout();
    // The web login's scanner, as a page of its own.
    Q_INVOKABLE void openWebLogin();
    // Opens the document ("terms", "privacy", "impressum") as a page of its own.
    Q_INVOKABLE void openLegalDocument(const QString& key);

Q_SIGNALS:
    void themeIndexChanged();
    void regionSubtitleChanged();

private:
    void followSession(const std::shared_ptr<Container>& session);
    void setRegionSubtitle(const QString& subtitle);

    int m_themeIndex = 0;
    std::shared_ptr<Container> m_session;
    Subscription m_regionWatch;
    QString m_regionSubtitle;
};

}  // namespace sorvantik
