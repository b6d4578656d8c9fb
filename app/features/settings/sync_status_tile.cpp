/*
 * Turns the state of the synchronisation into one coloured line of text and keeps that line
 * current. The free functions hold no state: they choose tone and wording from the values passed
 * in. The tile copies what its listeners report into members, and each report runs update(), which
 * builds the line again and signals only a real difference. When the open session changes, the
 * listeners are first moved to another container. The clock listener depends on the line itself,
 * as it runs only for a line with a time.
 */
#include "app/features/settings/sync_status_tile.h"

#include "app/core/presentation/presentation_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"

namespace sorvantik {

// Both times become local before their dates are compared, so the day changes at local midnight,
// not at UTC midnight. At 00:10, a synchronisation from 23:55 is shown with its full date, though
// only 15 minutes have passed.
QString zeitLabel(const Instant& last, const QDateTime& now)
{
    const QDateTime local = last.toDateTime().toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == now.toLocalTime().date()) {
        return time;
    }
    return local.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") + time;
}

namespace {

QString failedExchange(std::optional<SyncFailure> failure)
{
    // A failure without a known reason reads like `other`, which leaves the switch for the general
    // text below.
    switch (failure.value_or(SyncFailure::other)) {
    case SyncFailure::unreachable:
        return QStringLiteral("Nicht synchronisiert – Server nicht erreichbar. Deine Änderungen bleiben auf dem "
                              "Gerät und werden später übertragen.");
    case SyncFailure::serverError:
        return QStringLiteral("Nicht synchronisiert – Server-Fehler. Deine Änderungen bleiben auf dem Gerät, die App "
                              "versucht es später erneut.");
    case SyncFailure::storageFull:
        return QStringLiteral("Nicht synchronisiert – Speicher voll. Gib auf diesem Gerät Speicherplatz frei, dann "
                              "geht der Abgleich weiter.");
    case SyncFailure::other:
        break;
    }
    return QStringLiteral("Nicht synchronisiert – der Abgleich ist fehlgeschlagen. Deine Änderungen bleiben auf dem "
                          "Gerät, die App versucht es später erneut.");
}

}  // namespace

SyncStatusLine syncStatusLine(SyncStatus status, std::optional<SyncFailure> failure, const std::optional<Instant>& last,
                              const QDateTime& now)
{
    switch (status) {
    case SyncStatus::synced:
        // Without a time the line cannot age, so showsTime stays false and update() needs no
        // clock.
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
        return {SyncTone::error,
                QStringLiteral("Synchronisiert mit Fehlern – einzelne Änderungen konnten nicht übertragen werden"),
                false};
    // Only this status reads `failure`; a reason left from an earlier round does not change the
    // other lines.
    case SyncStatus::error:
        // Nothing went through: not "with errors", but why not.
        return {SyncTone::error, failedExchange(failure), false};
    case SyncStatus::formatTooOld:
        return {SyncTone::error,
                QStringLiteral("Abgleich pausiert bis zum App-Update – deine Daten bleiben auf dem Gerät"), false};
    }
    return {};
}

SyncStatusTile::SyncStatusTile(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>& session) { follow(session); });
}

void SyncStatusTile::follow(const std::shared_ptr<Container>& session)
{
    // A disposed session counts as none, and the tile then falls back to its own container.
    const bool live = session != nullptr && !session->isDisposed();
    Container* source = live ? session.get() : container();
    // The same source again keeps the running listeners instead of subscribing anew.
    if (source == m_source && (live ? session : nullptr) == m_session) {
        return;
    }
    // The old listeners go before m_session is replaced, since that may release the last reference
    // to the container they belong to. Clearing the clock's as well makes update() subscribe to
    // the clock of the new source.
    m_statusWatch = Subscription();
    m_failureWatch = Subscription();
    m_lastWatch = Subscription();
    m_clockWatch = Subscription();
    m_session = live ? session : nullptr;
    m_source = source;
    if (source == nullptr) {
        return;
    }
    m_statusWatch = source->listen(
        syncStatusProvider,
        [this](const SyncStatus*, const SyncStatus& status) {
            m_status = status;
            update();
        },
        {}, true);
    m_failureWatch = source->listen(
        syncFailureProvider,
        [this](const std::optional<SyncFailure>*, const std::optional<SyncFailure>& failure) {
            m_failure = failure;
            update();
        },
        {}, true);
    m_lastWatch = source->listen(
        lastLocalSyncAtProvider,
        [this](const std::optional<Instant>*, const std::optional<Instant>& last) {
            m_last = last;
            update();
        },
        [this](const std::exception_ptr&) {
            // After an error the old time is dropped, not kept: a synced status then reads just
            // "Online", and update() ends the clock listener.
            m_last.reset();
            update();
        },
        true);
}

void SyncStatusTile::update()
{
    // Whether a time shows does not depend on the clock: decide first, then follow the clock only
    // as long as it matters.
    const bool wantsClock = syncStatusLine(m_status, m_failure, m_last, QDateTime::currentDateTime()).showsTime;
    // The clock's own callback calls update() again; the isActive() test keeps that call from
    // subscribing a second time.
    if (wantsClock && !m_clockWatch.isActive() && m_source != nullptr) {
        m_clockWatch = m_source->listen(currentTimeProvider, [this](const QDateTime*, const QDateTime& now) {
            m_now = now;
            update();
        });
        // Reading the value here lets this very pass use the app clock; otherwise value_or() below
        // would take the system time.
        m_now = m_source->read(currentTimeProvider);
    } else if (!wantsClock) {
        m_clockWatch = Subscription();
        m_now.reset();
    }
    const SyncStatusLine line =
        syncStatusLine(m_status, m_failure, m_last, m_now.value_or(QDateTime::currentDateTime()));
    const bool ticking = m_clockWatch.isActive();
    // Most clock ticks end here without a signal: "14:05" stays the same until midnight, when the
    // date is put before it. `ticking` is compared too, because it shares the signal with the
    // line.
    if (line != m_line || ticking != m_ticking) {
        m_line = line;
        m_ticking = ticking;
        Q_EMIT lineChanged();
    }
}

}  // namespace sorvantik
