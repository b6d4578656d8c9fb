/*
 * Follows one process-wide flag and either shows a bar or reloads, depending on whether a session
 * is open. Closing the session while the bar shows starts a single-shot timer.
 */
#include "app/core/update/sw_update_notice_model.h"

namespace sorvantik {

WatchableValue<bool>& swUpdateSignal()
{
    static WatchableValue<bool> signal(false);
    return signal;
}

SwUpdateNoticeModel::SwUpdateNoticeModel(QObject* parent)
    : QObject(parent)
    , m_listener(WatchableValue<bool>::makeListener([this] { handleSignal(); }))
{
    m_sessionEndTimer.setSingleShot(true);
    m_sessionEndTimer.setInterval(kSessionEndDelayMs);
    connect(&m_sessionEndTimer, &QTimer::timeout, this, [this] {
        // Reopening a session does not stop the timer, so the state is checked again when it
        // fires.
        if (!m_sessionOpen) {
            m_reload();
        }
    });
    swUpdateSignal().addListener(m_listener);
    // Covers a signal that was raised before this object began listening.
    handleSignal();
}

SwUpdateNoticeModel::~SwUpdateNoticeModel()
{
    // The signal is static and outlives the model, and the listener's callback uses this.
    swUpdateSignal().removeListener(m_listener);
}

void SwUpdateNoticeModel::handleSignal()
{
    if (!swUpdateSignal().value()) {
        return;
    }
    if (m_sessionOpen) {
        setBannerShown(true);
    } else {
        m_reload();
    }
}

void SwUpdateNoticeModel::setSessionOpen(bool open)
{
    if (open == m_sessionOpen) {
        return;
    }
    m_sessionOpen = open;
    Q_EMIT sessionOpenChanged();
    if (!open && m_bannerShown) {
        m_sessionEndTimer.start();
    }
}

void SwUpdateNoticeModel::reload()
{
    m_reload();
}

void SwUpdateNoticeModel::setBannerShown(bool shown)
{
    if (shown != m_bannerShown) {
        m_bannerShown = shown;
        Q_EMIT bannerShownChanged();
    }
}

}  // namespace sorvantik
