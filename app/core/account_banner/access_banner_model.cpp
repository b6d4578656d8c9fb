/*
 * Feeds the account banner in QML from two watched sources, the access status and the quarantine
 * notice. Either one leads to update(), which lets accessBarDataFor choose the content and signals
 * only a real change; the string getters translate that content for QML. act() starts what the
 * button stands for, and m_busy blocks it while a retry is running.
 */
#include "app/core/account_banner/access_banner_model.h"

#include "app/core/access/access_providers.h"
#include "app/core/account_banner/consent_dialog.h"
#include "app/core/providers/sync/sync_providers.h"
#include "packages/injection/uncaught_error.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>

namespace sorvantik {

AccessBannerModel::AccessBannerModel(QObject* parent)
    : ViewModel(parent)
{
    watch(accessStatusProvider, [this](const AccessStatusRef& status) {
        m_status = status;
        update();
    });
    watch(quarantineNoticeProvider, [this](const AsyncValue<QuarantineNotice>& notice) {
        // While the notice loads again or failed, its last value stands.
        if (const QuarantineNotice* value = notice.valueOrNull()) {
            m_quarantine = *value;
            update();
        }
    });
}

void AccessBannerModel::update()
{
    // Before the first status there is nothing to show, even if a quarantine notice has already
    // arrived.
    std::optional<AccessBarData> next =
        m_status ? accessBarDataFor(*m_status, m_quarantine ? &*m_quarantine : nullptr) : std::nullopt;
    // Compares by value, so a new status that leads to the same banner does not make QML read its
    // properties again.
    if (next == m_data) {
        return;
    }
    m_data = std::move(next);
    Q_EMIT changed();
}

QString AccessBannerModel::tone() const
{
    if (!m_data) {
        return {};
    }
    switch (m_data->tone) {
    case AccessBarTone::error:
        return QStringLiteral("error");
    case AccessBarTone::warning:
        return QStringLiteral("warning");
    case AccessBarTone::info:
        break;
    }
    return QStringLiteral("info");
}

QString AccessBannerModel::action() const
{
    // Without data the banner counts as having no action, so QML gets "none" rather than an empty
    // string, unlike tone().
    switch (m_data ? m_data->action : AccessBarAction::none) {
    case AccessBarAction::consentZustimmen:
        return QStringLiteral("consent");
    case AccessBarAction::consentVerstanden:
        return QStringLiteral("acknowledge");
    case AccessBarAction::retry:
        return QStringLiteral("retry");
    case AccessBarAction::none:
        break;
    }
    return QStringLiteral("none");
}

QString AccessBannerModel::actionLabel() const
{
    switch (m_data ? m_data->action : AccessBarAction::none) {
    case AccessBarAction::consentZustimmen:
        return QStringLiteral("Zustimmen");
    case AccessBarAction::consentVerstanden:
        return QStringLiteral("Verstanden");
    case AccessBarAction::retry:
        return QStringLiteral("Erneut versuchen");
    case AccessBarAction::none:
        break;
    }
    return {};
}

void AccessBannerModel::act()
{
    if (!m_data || m_busy) {
        return;
    }
    switch (m_data->action) {
    case AccessBarAction::consentZustimmen:
        detach(ConsentDialog::show(this, ConsentDialogMode::consent), LogArea::access,
               QStringLiteral("Zustimmungsdialog"));
        break;
    case AccessBarAction::consentVerstanden:
        detach(ConsentDialog::show(this, ConsentDialogMode::acknowledgement), LogArea::access,
               QStringLiteral("Zustimmungsdialog"));
        break;
    case AccessBarAction::retry:
        // The returned task may be dropped: a QCoro task starts at once and runs on without its
        // handle. m_busy is therefore set before act() returns, and a second press is ignored.
        retry();
        break;
    case AccessBarAction::none:
        break;
    }
}

QCoro::Task<void> AccessBannerModel::retry()
{
    // The banner may be destroyed while the retry is awaited; members are touched afterwards only
    // through this pointer.
    QPointer<AccessBannerModel> self(this);
    m_busy = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        Container* current = container();
        if (current == nullptr) {
            // Thrown inside the try so that a missing session takes the same path as a failed
            // retry and m_busy is still reset.
            throw StateError(QStringLiteral("Das Konto-Banner hat keine Sitzung."));
        }
        const std::shared_ptr<SyncOrchestrator> sync = current->read(syncServiceProvider);
        co_await sync->retryAllQuarantined();
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the busy mark is reset here. The banner's content changes when the watched quarantine
    // notice does.
    if (self) {
        self->m_busy = false;
        Q_EMIT self->changed();
    }
    // A failed retry goes on like any uncaught error of a button.
    if (failure) {
        handleUncaughtError(failure);
    }
}

}  // namespace sorvantik
