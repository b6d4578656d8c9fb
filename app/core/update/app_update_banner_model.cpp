/*
 * Turns the current update notice into the text, look and actions of a bar. The constructor
 * subscribes to the notice provider and keeps the latest notice in m_notice, which the getters
 * evaluate afresh on each call. Both button actions first make sure there is a container, fetch
 * what they need from it under a catch-all, and then hand a coroutine to launch(), so that early
 * and late failures end in the same log message.
 */
#include "app/core/update/app_update_banner_model.h"

#include "app/core/providers/platform_providers.h"
#include "app/core/update/update_providers.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

namespace {

// Primary container of the light theme and the amber warning container of the status colours.
constexpr QRgb kInfoBackground = 0xFFD6E3FF;
constexpr QRgb kInfoForeground = 0xFF001B3E;
constexpr QRgb kWarningBackground = 0xFFFFE0B2;
constexpr QRgb kWarningForeground = 0xFF3E2700;

bool isWarning(const AppUpdateNotice& notice)
{
    return std::holds_alternative<AppUpdateBelowMin>(notice) || std::holds_alternative<AppUpdateFormatBlocked>(notice);
}

// Background work of a button: its failure is logged, never thrown into the event loop.
void launch(QCoro::Task<void> task, const QString& what)
{
    // The lambda captures nothing on purpose: its closure dies at the end of this statement, while
    // parameters live in the coroutine frame across the suspension.
    [](QCoro::Task<void> running, QString label) -> QCoro::Task<void> {
        try {
            co_await running;
        } catch (...) {
            AppLogger::warn(label, LogArea::update, std::current_exception());
        }
    }(std::move(task), what);
}

// Holding the notifier as a parameter keeps it alive in the frame until the dismissal has
// finished.
QCoro::Task<void> dismissWith(std::shared_ptr<DismissedUpdateNotifier> notifier, QString version)
{
    auto dismissing = notifier->dismiss(version);
    co_await dismissing;
}

}  // namespace

AppUpdateBannerModel::AppUpdateBannerModel(QObject* parent)
    : ViewModel(parent)
{
    watch(appUpdateNoticeProvider, [this](const AppUpdateNotice& notice) {
        // Compares kind and version text, so going from an available 1.3.0 to an available 1.4.0
        // counts as a change, while an equal notice emits nothing.
        if (notice != m_notice) {
            m_notice = notice;
            Q_EMIT changed();
        }
    });
}

QString AppUpdateBannerModel::iconGlyph() const
{
    return icon() == QLatin1String("sync_problem") ? QStringLiteral("\u26A0") : QStringLiteral("\u2B07");
}

QString AppUpdateBannerModel::text() const
{
    if (const auto* available = std::get_if<AppUpdateAvailable>(&m_notice)) {
        return QStringLiteral("Eine neue Version (") + available->version + QStringLiteral(") ist verfügbar.");
    }
    if (const auto* belowMin = std::get_if<AppUpdateBelowMin>(&m_notice)) {
        return QStringLiteral("Diese Version wird nicht mehr unterstützt. ") + belowMin->minimum
               + QStringLiteral(" steht bereit.");
    }
    if (std::holds_alternative<AppUpdateFormatBlocked>(m_notice)) {
        return QStringLiteral("Der Abgleich pausiert bis zum App-Update. Deine Daten bleiben auf dem Gerät.");
    }
    return {};
}

QString AppUpdateBannerModel::tone() const
{
    // Checked first because isWarning() is false without a notice too, which would read as "info".
    if (!shown()) {
        return {};
    }
    return isWarning(m_notice) ? QStringLiteral("warning") : QStringLiteral("info");
}

QString AppUpdateBannerModel::icon() const
{
    // Only the format block gets its own icon; a version below the minimum has the warning tone
    // but keeps "system_update".
    if (std::holds_alternative<AppUpdateFormatBlocked>(m_notice)) {
        return QStringLiteral("sync_problem");
    }
    return shown() ? QStringLiteral("system_update") : QString();
}

QColor AppUpdateBannerModel::background() const
{
    return QColor::fromRgba(isWarning(m_notice) ? kWarningBackground : kInfoBackground);
}

QColor AppUpdateBannerModel::foreground() const
{
    return QColor::fromRgba(isWarning(m_notice) ? kWarningForeground : kInfoForeground);
}

// Empty for the format block and for no notice, which makes closable() false and dismiss() do
// nothing.
std::optional<QString> AppUpdateBannerModel::dismissibleVersion() const
{
    if (const auto* available = std::get_if<AppUpdateAvailable>(&m_notice)) {
        return available->version;
    }
    if (const auto* belowMin = std::get_if<AppUpdateBelowMin>(&m_notice)) {
        return belowMin->minimum;
    }
    return std::nullopt;
}

void AppUpdateBannerModel::download()
{
    const QString failed = QStringLiteral("Update-Ziel konnte nicht geöffnet werden");
    Container* current = container();
    if (current == nullptr || current->isDisposed()) {
        return;
    }
    std::shared_ptr<UrlLauncher> launcher;
    // Reading the provider can throw before a coroutine exists, so launch() could not catch it.
    try {
        launcher = current->read(platformEngineProvider).plugins->urlLauncher;
    } catch (...) {
        AppLogger::warn(failed, LogArea::update, std::current_exception());
        return;
    }
    launch(openUpdateTarget(std::move(launcher)), failed);
}

void AppUpdateBannerModel::dismiss()
{
    const QString failed = QStringLiteral("Update-Hinweis konnte nicht ausgeblendet werden");
    Container* current = container();
    // A copy taken now: the notice may change while the write is running, and the version the user
    // saw is the one to hide.
    const std::optional<QString> version = dismissibleVersion();
    if (current == nullptr || !version) {
        return;
    }
    // A container that just ended refuses its notifier: nothing may escape into the event loop.
    std::shared_ptr<DismissedUpdateNotifier> notifier;
    try {
        notifier = current->notifier(dismissedUpdateProvider);
    } catch (...) {
        AppLogger::warn(failed, LogArea::update, std::current_exception());
        return;
    }
    launch(dismissWith(std::move(notifier), *version), failed);
}

}  // namespace sorvantik
