/*
 * Backs the settings screen: it turns app-wide and session state into texts and phases for QML,
 * and taps into dialogs, pages and provider calls. Theme and e-mail address come from providers
 * watched for the model's whole life. The open session is watched too, and each new one makes
 * followSession drop the subscriptions to the old container and subscribe to the new. Actions that
 * need a session do nothing without a live one, while the account actions need only the root
 * container. Coroutines are started detached, each with a log area and a label.
 */
#include "app/features/settings/settings_screen_model.h"

#include "app/features/settings/grading_preferences_dialog.h"
#include "app/features/settings/school_year/holiday_manager_dialog.h"
#include "app/features/settings/school_year/school_year_settings_dialog.h"

#include "app/core/platform/website_links.h"
#include "app/core/prefs/pref_key.h"
#include "app/core/presentation/keyboard/keyboard_shortcuts.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/presentation/presentation_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/services/app_version.h"
#include "app/core/teardown/local_sign_out.h"
#include "app/core/theme/material_icon.h"
#include "app/features/account/change_password_dialog.h"
#include "app/features/settings/school_year/region_picker.h"
#include "app/features/web_login/web_login_pages.h"
#include "app/shared/widgets/custom_error_model.h"
#include "packages/access/legal_doc_id.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/settings/region_tables.h"

#include <QVariantMap>

#include <algorithm>
#include <array>

namespace sorvantik {

namespace {

// The position is the index QML sees as themeIndex and passes to chooseTheme, so themeOptions has
// to list its names in this same order.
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
const QUrl kLicensePage(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/LicensePage.qml"));

}  // namespace

SettingsScreenModel::SettingsScreenModel(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(themeServiceProvider, [this](const ThemeMode& mode) {
        // The distance from the start is the option's index: dark gives 2. A mode missing from the
        // table would give 3, one past the last option.
        const int index =
            static_cast<int>(std::find(kThemeModes.begin(), kThemeModes.end(), mode) - kThemeModes.begin());
        if (index != m_themeIndex) {
            m_themeIndex = index;
            Q_EMIT themeIndexChanged();
        }
    });
    watch(appPrefsProvider, [this](const std::shared_ptr<AppPrefs>& prefs) {
        // Read once: a change shows when the screen is made again.
        if (m_emailRead || prefs == nullptr) {
            return;
        }
        // Set before the read, so a read that throws is not tried again with the next value. A
        // null prefs returns above without setting it and leaves the chance to a later one.
        m_emailRead = true;
        try {
            m_email = prefs->read(PrefKeys::lastLoggedInUser).value_or(QString());
        } catch (...) {
            AppLogger::warn(QStringLiteral("E-Mail-Adresse nicht lesbar"), LogArea::settings, std::current_exception());
        }
        // After a failed read or without a stored user the address stays empty, and QML has
        // nothing to update.
        if (!m_email.isEmpty()) {
            Q_EMIT emailChanged();
        }
    });
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>& session) { followSession(session); });
}

void SettingsScreenModel::followSession(const std::shared_ptr<Container>& session)
{
    // The same container reported again keeps its subscriptions and what is shown.
    if (session == m_session) {
        return;
    }
    m_session = session;
    // The old watches go before the state is reset, so that values of the previous session do not
    // land on top of it. Without a new session the screen then stays at loading with no region.
    // m_words is not reset: the last wording stays until a session reports another.
    m_regionWatch = Subscription();
    m_rowsWatch = Subscription();
    m_wordingWatch = Subscription();
    setRegionSubtitle(QString());
    showRows(AsyncValue<QList<AppSettingEntity>>::loading());
    // Holding the shared pointer keeps the container object but does not stop its disposal, so
    // both are tested before listening.
    if (session == nullptr || session->isDisposed()) {
        return;
    }
    // Values and errors both end in showRows, which alone decides the phase.
    m_rowsWatch = session->listen(
        settingsStreamProvider,
        [this](const AsyncValue<QList<AppSettingEntity>>*, const AsyncValue<QList<AppSettingEntity>>& rows) {
            showRows(rows);
        },
        [this](const std::exception_ptr& error) { showRows(AsyncValue<QList<AppSettingEntity>>::error(error)); }, true);
    m_wordingWatch = session->listen(
        terminologyProvider,
        [this](const Terminology*, const Terminology& words) {
            if (words != m_words) {
                m_words = words;
                Q_EMIT wordingChanged();
            }
        },
        {}, true);
    m_regionWatch = session->listen(
        regionSelectionProvider,
        [this](const RegionSelection*, const RegionSelection& selection) {
            // Gives country and region name with a dot between them. If the selection fails, the
            // subtitle is emptied rather than left at an outdated region.
            setRegionSubtitle(RegionTables::countryName(selection.country) + QStringLiteral(" · ")
                              + RegionTables::regionName(selection.country, selection.region));
        },
        [this](const std::exception_ptr&) { setRegionSubtitle(QString()); }, true);
}

void SettingsScreenModel::showRows(const AsyncValue<QList<AppSettingEntity>>& rows)
{
    // A failure replaces the content; a reload keeps what was shown.
    Phase phase = Phase::Loading;
    // An error counts only once loading is over. A retry after a failure thus shows Ready if an
    // earlier value is still held, and Loading if there is none.
    if (rows.hasError() && !rows.isLoading()) {
        phase = Phase::Failed;
    } else if (rows.hasValue()) {
        phase = Phase::Ready;
    }
    const std::exception_ptr error = phase == Phase::Failed ? rows.error() : nullptr;
    // The rows themselves are not kept, so new rows in the same phase cause no signal. Exception
    // pointers are equal only for the same exception object, so a second failure with a new one is
    // announced again.
    if (phase == m_phase && error == m_error) {
        return;
    }
    m_phase = phase;
    m_error = error;
    Q_EMIT phaseChanged();
}

QVariant SettingsScreenModel::error() const
{
    // Without an error the result is an invalid QVariant, which QML sees as undefined.
    return m_error ? QVariant::fromValue(ShownError{m_error, std::nullopt}) : QVariant();
}

QString SettingsScreenModel::schoolYearLabel() const
{
    return QStringLiteral("Schuljahr & ") + m_words.periods;
}

QString SettingsScreenModel::schoolYearInfo() const
{
    return QStringLiteral("Beginn, Ende und ") + m_words.periodChange + QStringLiteral(" festlegen");
}

QString SettingsScreenModel::emailInfo() const
{
    return QStringLiteral("Ändern über die Kontoverwaltung auf ") + websiteDomain();
}

QString SettingsScreenModel::verifiedGlyph() const
{
    return iconText(materialIcon<"verified">());
}

QString SettingsScreenModel::devicesSubtitle() const
{
    return QStringLiteral("Verwalten auf ") + websiteDomain();
}

QString SettingsScreenModel::devicesInfo() const
{
    return QStringLiteral("Verwaltung über die Kontoverwaltung auf ") + websiteDomain();
}

void SettingsScreenModel::retry()
{
    if (m_session != nullptr && !m_session->isDisposed()) {
        // m_rowsWatch stays in place, so what the reloaded stream reports reaches showRows the
        // usual way.
        m_session->invalidate(settingsStreamProvider);
    }
}

void SettingsScreenModel::resetLocalData()
{
    // Needs the root container only, so a reset is possible even when no session is open or its
    // data cannot be loaded.
    if (Container* root = container()) {
        detach(emergencyReset(this, *root), LogArea::db, QStringLiteral("Lokale Daten zurücksetzen"));
    }
}

void SettingsScreenModel::openSchoolYear()
{
    // A session can be disposed while this model still points to it; no dialog is opened on such a
    // container.
    if (m_session == nullptr || m_session->isDisposed()) {
        return;
    }
    detach(showSchoolYearSettingsDialog(this, *m_session), LogArea::settings, QStringLiteral("Schuljahr"));
}

void SettingsScreenModel::openGradingDefaults()
{
    if (m_session == nullptr || m_session->isDisposed()) {
        return;
    }
    detach(showGradingPreferencesDialog(this, m_session), LogArea::settings, QStringLiteral("Bewertungssysteme"));
}

void SettingsScreenModel::openLicenses()
{
    openPage(kLicensePage, {}, QStringLiteral("Lizenzen öffnen"), QStringLiteral("Lizenzen ließen sich nicht öffnen"));
}

void SettingsScreenModel::setRegionSubtitle(const QString& subtitle)
{
    // Signals real changes only: followSession empties the subtitle on each switch, even if it was
    // empty before.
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
    // An unknown version gives an empty text, not the bare word "Version".
    return version ? QStringLiteral("Version ") + *version : QString();
}

QVariantList SettingsScreenModel::legalDocuments() const
{
    QVariantList rows;
    for (const LegalRow& row : kLegalRows) {
        // The labels are plain UTF-8 bytes so that the table can be constexpr; fromUtf8 is what
        // keeps the "ä" in "Datenschutzerklärung" intact.
        rows.append(QVariantMap{{QStringLiteral("key"), documentKey(row.id)},
                                {QStringLiteral("label"), QString::fromUtf8(row.label)}});
    }
    return rows;
}

QString SettingsScreenModel::arrowGlyph() const
{
    return iconText(materialIcon<"chevron_right">());
}

QString SettingsScreenModel::logoutGlyph() const
{
    return iconText(materialIcon<"logout">());
}

void SettingsScreenModel::chooseTheme(int index)
{
    // Guards the array access below, for instance against the -1 of a selection without an entry.
    if (index < 0 || index >= static_cast<int>(kThemeModes.size()) || container() == nullptr) {
        return;
    }
    // m_themeIndex is not set here. The watch on the same provider follows the new mode and
    // signals it, so the choice shown is the one the service reports.
    container()->notifier(themeServiceProvider)->setThemeMode(kThemeModes[index]);
}

void SettingsScreenModel::openKeyboardShortcuts()
{
    detach(showKeyboardShortcuts(this), LogArea::ui, QStringLiteral("Tastaturkürzel"));
}

void SettingsScreenModel::changePassword()
{
    // Runs on the root container, as the password belongs to the account and the dialog takes no
    // session.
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
    openPage(webLoginScannerPage(), {}, QStringLiteral("Web-Login öffnen"),
             QStringLiteral("Web-Login ließ sich nicht öffnen"));
}

void SettingsScreenModel::openLegalDocument(const QString& key)
{
    // The key is one that legalDocuments put into its rows; the page receives it as its
    // documentKey property and picks the text by it.
    openPage(kLegalDocScreen, {{QStringLiteral("documentKey"), key}}, QStringLiteral("Rechtstext öffnen"),
             QStringLiteral("Rechtstext ließ sich nicht öffnen"));
}

void SettingsScreenModel::openPage(const QUrl& page, const QVariantMap& properties, const QString& label,
                                   const QString& failure)
{
    Container* root = container();
    if (root == nullptr) {
        return;
    }
    // Catches what fails before a task exists, such as reading the router, and logs it under
    // `failure`. What goes wrong later inside the task is left to detach, which carries `label`.
    try {
        detach(root->read(routerProvider)->pushPage(page, properties), LogArea::ui, label);
    } catch (...) {
        AppLogger::error(failure, LogArea::ui, std::current_exception());
    }
}

}  // namespace sorvantik
