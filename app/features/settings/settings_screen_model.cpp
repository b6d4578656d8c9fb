#include "app/features/settings/settings_screen_model.h"

#include "app/features/settings/holiday_manager_dialog.h"

#include "app/core/presentation/keyboard/keyboard_shortcuts.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/presentation/presentation_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/services/app_version.h"
#include "app/core/teardown/local_sign_out.h"
#include "app/core/theme/material_icon.h"
#include "app/features/account/change_password_dialog.h"
#include "app/features/settings/region_picker.h"
#include "app/features/web_login/web_login_pages.h"
#include "packages/access/legal_doc_id.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/settings/region_tables.h"

#include <QVariantMap>

#include <algorithm>
#include <array>

namespace sorvantik {

namespace {

constexpr std::array<ThemeMode, 3> kThemeModes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};

struct LegalRow
{
    LegalDocId id;
    const char* label;
};

constexpr std::array<LegalRow, 3> kLegalRows{{
    {LegalDocId::terms, "Nutzungsbedingungen (AGB)"},
    {LegalDocId::privacy, "Datenschutzerklärung"},
    {LegalDocId::impressum, "Impressum"},
}};

const QUrl kLegalDocScreen(QStringLiteral("qrc:/qt/qml/Sorvantik/Legal/LegalDocScreen.qml"));

}  // namespace

SettingsScreenModel::SettingsScreenModel(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(themeServiceProvider, [this](const ThemeMode& mode) {
        const int index =
            static_cast<int>(std::find(kThemeModes.begin(), kThemeModes.end(), mode) - kThemeModes.begin());
        if (index != m_themeIndex) {
            m_themeIndex = index;
            Q_EMIT themeIndexChanged();
        }
    });
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>& session) { followSession(session); });
}

void SettingsScreenModel::followSession(const std::shared_ptr<Container>& session)
{
    if (session == m_session) {
        return;
    }
    m_session = session;
    m_regionWatch = Subscription();
    setRegionSubtitle(QString());
    if (session == nullptr || session->isDisposed()) {
        return;
    }
    m_regionWatch = session->listen(
        regionSelectionProvider,
        [this](const RegionSelection*, const RegionSelection& selection) {
            setRegionSubtitle(RegionTables::countryName(selection.country) + QStringLiteral(" · ")
                              + RegionTables::regionName(selection.country, selection.region));
        },
        [this](const std::exception_ptr&) { setRegionSubtitle(QString()); }, true);
}

void SettingsScreenModel::setRegionSubtitle(const QString& subtitle)
{
    if (subtitle != m_regionSubtitle) {
        m_regionSubtitle = subtitle;
        Q_EMIT regionSubtitleChanged();
    }
}

void SettingsScreenModel::openRegionPicker()
{
    if (m_session == nullptr || m_session->isDisposed()) {
        return;
    }
    detach(showRegionPicker(this, *m_session), LogArea::settings, QStringLiteral("Land & Region"));
}

void SettingsScreenModel::openHolidays()
{
    if (m_session == nullptr || m_session->isDisposed()) {
        return;
    }
    detach(showHolidayManagerDialog(this, *m_session), LogArea::settings, QStringLiteral("Ferienkalender"));
}

QStringList SettingsScreenModel::themeOptions() const
{
    return {QStringLiteral("System"), QStringLiteral("Hell"), QStringLiteral("Dunkel")};
}

QString SettingsScreenModel::versionText() const
{
    const std::optional<QString> version = appVersion();
    return version ? QStringLiteral("Version ") + *version : QString();
}

QVariantList SettingsScreenModel::legalDocuments() const
{
    QVariantList rows;
    for (const LegalRow& row : kLegalRows) {
        rows.append(QVariantMap{{QStringLiteral("key"), documentKey(row.id)},
                                {QStringLiteral("label"), QString::fromUtf8(row.label)}});
    }
    return rows;
}

QString SettingsScreenModel::arrowGlyph() const
{
    return iconText(materialIcon("chevron_right"));
}

QString SettingsScreenModel::logoutGlyph() const
{
    return iconText(materialIcon("logout"));
}

void SettingsScreenModel::chooseTheme(int index)
{
    if (index < 0 || index >= static_cast<int>(kThemeModes.size()) || container() == nullptr) {
        return;
    }
    container()->notifier(themeServiceProvider)->setThemeMode(kThemeModes[index]);
}

void SettingsScreenModel::openKeyboardShortcuts()
{
    detach(showKeyboardShortcuts(this), LogArea::ui, QStringLiteral("Tastaturkürzel"));
}

void SettingsScreenModel::changePassword()
{
    if (Container* root = container()) {
        detach(showChangePasswordDialog(this, *root), LogArea::auth, QStringLiteral("Passwort ändern"));
    }
}

void SettingsScreenModel::logout()
{
    if (Container* root = container()) {
        detach(performLogout(this, *root), LogArea::auth, QStringLiteral("Abmelden"));
    }
}

void SettingsScreenModel::openWebLogin()
{
    Container* root = container();
    if (root == nullptr) {
        return;
    }
    try {
        detach(root->read(routerProvider)->pushPage(webLoginScannerPage()), LogArea::ui,
               QStringLiteral("Web-Login öffnen"));
    } catch (...) {
        AppLogger::error(QStringLiteral("Web-Login ließ sich nicht öffnen"), LogArea::ui, std::current_exception());
    }
}

void SettingsScreenModel::openLegalDocument(const QString& key)
{
    Container* root = container();
    if (root == nullptr) {
        return;
    }
    try {
        detach(root->read(routerProvider)->pushPage(kLegalDocScreen, {{QStringLiteral("documentKey"), key}}),
               LogArea::ui, QStringLiteral("Rechtstext öffnen"));
    } catch (...) {
        AppLogger::error(QStringLiteral("Rechtstext ließ sich nicht öffnen"), LogArea::ui, std::current_exception());
    }
}

}  // namespace sorvantik
