#include "app/features/settings/sync_status_tile.h"

#include "app/core/providers/sync_providers.h"
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"

namespace sorvantik {

QString zeitLabel(const Instant& last, const QDateTime& now)
{
    const QDateTime local = last.toDateTime().toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == now.toLocalTime().date()) {
        return time;
    }
    return local.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") + time;
}

SyncStatusLine syncStatusLine(SyncStatus status, const std::optional<Instant>& last, const QDateTime& now)
{
    switch (status) {
    case SyncStatus::synced:
        if (!last) {
            return {SyncTone::success, QStringLiteral("Online"), false};
        }
        return {SyncTone::success, QStringLiteral("Online · zuletzt synchronisiert ") + zeitLabel(*last, now), true};
    case SyncStatus::syncing:
        return {SyncTone::activity, QStringLiteral("Synchronisiert…"), false};
    case SyncStatus::rebuilding:
        return {SyncTone::activity, QStringLiteral("Gleicht nach langer Pause alles neu ab."), false};
    case SyncStatus::offline:
        if (!last) {
            return {SyncTone::muted, QStringLiteral("Offline · noch kein Abgleich"), false};
        }
        return {SyncTone::muted, QStringLiteral("Offline · letzter Abgleich ") + zeitLabel(*last, now), true};
    case SyncStatus::syncedWithErrors:
    case SyncStatus::error:
        return {SyncTone::error,
                QStringLiteral("Synchronisiert mit Fehlern – einzelne Änderungen konnten nicht übertragen werden"),
                false};
    case SyncStatus::formatTooOld:
        return {SyncTone::error,
                QStringLiteral("Abgleich pausiert bis zum App-Update – deine Daten bleiben auf dem Gerät"), false};
    }
    return {};
}

SyncStatusTile::SyncStatusTile(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(syncStatusProvider, [this](const SyncStatus& status) {
        m_status = status;
        update();
    });
    watch(lastLocalSyncAtProvider, [this](const std::optional<Instant>& last) {
        m_last = last;
        update();
    });
}

void SyncStatusTile::update()
{
    // Whether a time shows does not depend on the clock: decide first, then follow the clock only
    // as long as it matters.
    const bool wantsClock = syncStatusLine(m_status, m_last, QDateTime::currentDateTime()).showsTime;
    Container* root = container();
    if (wantsClock && !m_clockWatch.isActive() && root != nullptr) {
        m_clockWatch = root->listen(currentTimeProvider, [this](const QDateTime*, const QDateTime& now) {
            m_now = now;
            update();
        });
        m_now = root->read(currentTimeProvider);
    } else if (!wantsClock) {
        m_clockWatch = Subscription();
        m_now.reset();
    }
    const SyncStatusLine line = syncStatusLine(m_status, m_last, m_now.value_or(QDateTime::currentDateTime()));
    const bool ticking = m_clockWatch.isActive();
    if (line != m_line || ticking != m_ticking) {
        m_line = line;
        m_ticking = ticking;
        Q_EMIT lineChanged();
    }
}

}  // namespace sorvantik
