#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/core/async/async_value.h"
#include "packages/core/text/terminology.h"
#include "packages/injection/container.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <qqmlregistration.h>

namespace sorvantik {

// The settings work area: its state (loading, failed or shown, by the synchronised settings
// rows), its groups, their rows, and what each row opens. The e-mail address of the last
// signed-in teacher is read once, when the screen is made.
class SettingsScreenModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // A ShownError while the settings rows failed, else invalid.
    Q_PROPERTY(QVariant error READ error NOTIFY phaseChanged)
    Q_PROPERTY(QString resetLabel READ resetLabel CONSTANT)
    Q_PROPERTY(QString schoolYearLabel READ schoolYearLabel NOTIFY wordingChanged)
    Q_PROPERTY(QString schoolYearInfo READ schoolYearInfo NOTIFY wordingChanged)
    Q_PROPERTY(QString gradingLabel READ gradingLabel CONSTANT)
    Q_PROPERTY(QString gradingInfo READ gradingInfo CONSTANT)
    // Empty when no address is stored: the row is not shown then.
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(QString emailLabel READ emailLabel CONSTANT)
    Q_PROPERTY(QString emailInfo READ emailInfo CONSTANT)
    Q_PROPERTY(QString verifiedGlyph READ verifiedGlyph CONSTANT)
    Q_PROPERTY(QString devicesLabel READ devicesLabel CONSTANT)
    Q_PROPERTY(QString devicesSubtitle READ devicesSubtitle CONSTANT)
    Q_PROPERTY(QString devicesInfo READ devicesInfo CONSTANT)
    Q_PROPERTY(QString licensesLabel READ licensesLabel CONSTANT)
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
    enum class Phase { Loading, Failed, Ready };
    Q_ENUM(Phase)

    explicit SettingsScreenModel(QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    QVariant error() const;
    QString resetLabel() const { return QStringLiteral("Lokale Daten zurücksetzen & neu anmelden"); }
    // "Schuljahr & " + the plural of the school-year half in the region's wording.
    QString schoolYearLabel() const;
    QString schoolYearInfo() const;
    QString gradingLabel() const { return QStringLiteral("Standard-Bewertungssysteme"); }
    QString gradingInfo() const { return QStringLiteral("Für neue Klassen & WebUntis-Import"); }
    QString email() const { return m_email; }
    QString emailLabel() const { return QStringLiteral("E-Mail-Adresse"); }
    QString emailInfo() const;
    QString verifiedGlyph() const;
    QString devicesLabel() const { return QStringLiteral("Angemeldete Geräte"); }
    QString devicesSubtitle() const;
    QString devicesInfo() const;
    QString licensesLabel() const { return QStringLiteral("Open-Source-Lizenzen"); }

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

    // Subscribes to the settings rows anew.
    Q_INVOKABLE void retry();
    // The emergency reset of the local data: it asks first, then signs out locally.
    Q_INVOKABLE void resetLocalData();
    // "Schuljahr & …" over the year configYearProvider names.
    Q_INVOKABLE void openSchoolYear();
    // "Bewertungssysteme".
    Q_INVOKABLE void openGradingDefaults();
    // The open-source licences, as a page of their own.
    Q_INVOKABLE void openLicenses();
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
    void phaseChanged();
    void wordingChanged();
    void emailChanged();

private:
    void followSession(const std::shared_ptr<Container>& session);
    void setRegionSubtitle(const QString& subtitle);
    // Pushes a page over the settings; a failure to make it is logged as `failure`.
    void openPage(const QUrl& page, const QVariantMap& properties, const QString& label, const QString& failure);
    void showRows(const AsyncValue<QList<AppSettingEntity>>& rows);

    int m_themeIndex = 0;
    std::shared_ptr<Container> m_session;
    Subscription m_regionWatch;
    Subscription m_rowsWatch;
    Subscription m_wordingWatch;
    QString m_regionSubtitle;
    Phase m_phase = Phase::Loading;
    std::exception_ptr m_error;
    Terminology m_words = Terminology::forCountry(QStringLiteral("DE"));
    QString m_email;
    bool m_emailRead = false;
};

}  // namespace sorvantik
