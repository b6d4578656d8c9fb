/*
 * Supplies the texts and icons of the account rows and starts their two actions. Account
 * management goes through the platform's URL launcher to the browser, the new recovery words
 * through the app's router. Both actions look up what they need in the root container when they
 * are called and run on detached, so the page does not wait for them.
 */
#include "app/features/settings/account_section.h"

#include "app/core/platform/external_link.h"
#include "app/core/platform/website_links.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/router/router.h"
#include "app/core/router/router_providers.h"
#include "app/core/theme/material_icon.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

const QString kAccountManagement = QStringLiteral("Kontoverwaltung");

// Holds the launcher while the browser is asked.
QCoro::Task<void> openManagement(std::shared_ptr<UrlLauncher> launcher)
{
    // Fetched once, so the address in the warning is the one that was tried.
    const QUrl address = accountUri();
    if (!co_await openExternal(*launcher, address, LogArea::ui, kAccountManagement)) {
        AppLogger::warn(kAccountManagement + QStringLiteral(" konnte nicht geöffnet werden (") + address.toString()
                            + QStringLiteral(")"),
                        LogArea::ui);
    }
}

}  // namespace

QString AccountSection::manageSubtitle() const
{
    return displayAddress(accountUri());
}

QString AccountSection::manageGlyph() const
{
    return iconText(materialIcon<"manage_accounts">());
}

QString AccountSection::openInNewGlyph() const
{
    return iconText(materialIcon<"open_in_new">());
}

QString AccountSection::rotateGlyph() const
{
    return iconText(materialIcon<"key">());
}

void AccountSection::openAccountManagement()
{
    Container* root = container();
    // Without a container there is nothing to ask, and the tap has no effect.
    if (root == nullptr) {
        return;
    }
    const Engine engine = root->read(platformEngineProvider);
    // An engine without plugins and plugins without a launcher both end up as a null launcher,
    // which is logged below instead of being called.
    const std::shared_ptr<UrlLauncher> launcher = engine.plugins != nullptr ? engine.plugins->urlLauncher : nullptr;
    if (!launcher) {
        AppLogger::warn(kAccountManagement + QStringLiteral(" konnte nicht geöffnet werden (") + accountUri().toString()
                            + QStringLiteral(")"),
                        LogArea::ui);
        return;
    }
    detach(openManagement(launcher), LogArea::ui, QStringLiteral("Kontoverwaltung öffnen"));
}

void AccountSection::rotateRecoveryWords()
{
    Container* root = container();
    if (root == nullptr) {
        return;
    }
    // The router's push returns a task, which is detached in the same way.
    detach(root->read(routerProvider)->push(QStringLiteral("/recovery-rotation")), LogArea::ui,
           QStringLiteral("Wiederherstellungs-Wörter erneuern"));
}

QString AccountScreenModel::backGlyph() const
{
    return iconText(materialIcon<"arrow_back">());
}

}  // namespace sorvantik
