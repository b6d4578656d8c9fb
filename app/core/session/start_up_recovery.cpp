/*
 * Runs the start-up recovery as a chain of coroutines on the root container and serves the later
 * offers to save a file's old version. `recoverAtStart` awaits identity, journal, restore
 * leftovers and vault in turn and tries the stored session last, while the reports on interrupted
 * saves run detached beside it. The helpers ending in `AtStart` catch and log their own failures,
 * so that one bad store does not stop the chain. Callbacks and suspended coroutines hold the
 * container by address, so it has to outlive them.
 */
#include "app/core/session/start_up_recovery.h"

#include "app/core/auth/device_lock_store.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/database/connection/native.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/session/device_identity.h"
#include "app/core/session/session_establishment_service.h"
#include "app/core/session/session_providers.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

const QString kUnderstood = QStringLiteral("Verstanden");

// The toast's own dismissal is all "Verstanden" does.
ToastAction understood()
{
    return ToastAction{kUnderstood, [] {}};
}

std::shared_ptr<IToastSink> toasts(Container& root)
{
    return root.read(toastSinkProvider);
}

void offerOldVersion(Container& root, const LeftSave& save)
{
    // The action runs when the user presses it, after this call has returned, so it takes a copy
    // of the save and the container's address instead of references to the parameters.
    Container* rootPointer = &root;
    toasts(root)->showUntilDismissed(
        ToastKind::info,
        QStringLiteral("Ob eine unterbrochen gespeicherte Datei vollständig ist, lässt sich nicht sagen; ihre alte "
                       "Fassung liegt bereit."),
        ToastAction{QStringLiteral("Alte Fassung speichern"),
                    [rootPointer, save] {
                        detach(saveOldVersion(*rootPointer, save), LogArea::delivery,
                               QStringLiteral("Alte Fassung speichern"));
                    }},
        NoticeTopic::leftSave, save.subject);
}

// The log line carries the four counts, but the user sees at most one summary, chosen in the order
// discarded, rolled back, arrived. With 1 discarded and 2 rolled back, the toast speaks of the
// deleted or empty file alone. Saves still open are told separately, because their outcome is
// unknown.
void reportInterruptedSaves(Container& root, const InterruptedSaves& saves, bool mayOffer)
{
    if (saves.isEmpty()) {
        return;
    }
    AppLogger::warn(QStringLiteral("Start: Ein Speichern war unterbrochen (vollständig %1, zurückgenommen %2, gelöscht "
                                   "%3, offen %4)")
                        .arg(saves.arrivedAnyway)
                        .arg(saves.rolledBack)
                        .arg(saves.discarded)
                        .arg(saves.open.size()),
                    LogArea::delivery);
    // Stays empty when there are just open saves; then no summary is shown and the part below does
    // the reporting.
    QString summary;
    if (saves.discarded >= 1) {
        summary = QStringLiteral(
            "Ein unterbrochenes Speichern ist zurückgenommen, die angefangene Datei ist gelöscht oder leer.");
    } else if (saves.rolledBack >= 1) {
        summary = QStringLiteral("Ein unterbrochenes Speichern ist zurückgenommen, die Datei hat ihren alten Stand.");
    } else if (saves.arrivedAnyway >= 1) {
        summary = QStringLiteral("Ein unterbrochenes Speichern ist trotzdem vollständig angekommen.");
    }
    if (!summary.isEmpty()) {
        toasts(root)->showUntilDismissed(ToastKind::info, summary, understood(), NoticeTopic::interruptedSave);
    }
    // One offer is enough to drop the general notice: of two open saves with one earlier version
    // at hand, the user gets that single offer and nothing about the other.
    bool offered = false;
    if (mayOffer) {
        for (const LeftSave& save : saves.open) {
            if (save.earlierVersionOffered) {
                offerOldVersion(root, save);
                offered = true;
            }
        }
    }
    if (!offered && !saves.open.isEmpty()) {
        toasts(root)->showUntilDismissed(
            ToastKind::info,
            QStringLiteral("Ob eine unterbrochen gespeicherte Datei vollständig ist, lässt sich nicht sagen."),
            understood(), NoticeTopic::leftSave);
    }
}

QCoro::Task<void> afterStaleDeliveries(Container& root)
{
    // Read before the clean-up, so that it tells what the start found and not what the clean-up
    // left. A missing flag counts as false.
    const bool stale = root.read(appPrefsProvider)->read(PrefKeys::staleDeliveries) == true;
    const auto controller = root.notifier(sessionControllerProvider);
    // Compared again after the await. If the generation has moved meanwhile, no old version is
    // offered, and open saves get just the general notice.
    const int generation = controller->wipeGeneration();
    try {
        auto discarding = root.read(teardownJournalProvider)->discardStaleDeliveries();
        co_await std::move(discarding);
    } catch (...) {
        AppLogger::error(QStringLiteral("Start: Ausliefer-Dateien eines beendeten Kontos blieben liegen"),
                         LogArea::auth, std::current_exception());
    }
    // Outside the try block, so interrupted saves are reported even when the clean-up failed.
    const InterruptedSaves saves = root.read(fileDeliveryProvider)->takeInterruptedSaves();
    reportInterruptedSaves(root, saves, !stale && controller->wipeGeneration() == generation);
}

// The left saves the file delivery reports later in the process, offered and withdrawn as they come.
struct LeftSaveFollower
{
    Subscription added;
    Subscription superseded;
};

// Reading this provider once is what starts the following: the container keeps the built follower,
// and with it both subscriptions. The subject given to `withdraw` is the one `offerOldVersion`
// showed the toast with, so a superseded save takes back its own offer and leaves the others
// standing.
const Provider<std::shared_ptr<LeftSaveFollower>>
    leftSaveFollowerProvider(QStringLiteral("leftSaveFollowerProvider"), [](Ref& ref) {
        Container* root = &ref.container();
        const auto delivery = ref.read(fileDeliveryProvider);
        auto follower = std::make_shared<LeftSaveFollower>();
        follower->added = delivery->leftSaves().listen([root](const LeftSave& save) { offerOldVersion(*root, save); });
        follower->superseded = delivery->supersededLeftSaves().listen(
            [root](const QString& subject) { toasts(*root)->withdraw(NoticeTopic::leftSave, subject); });
        return follower;
    });

// Whether a session is open and the device unlocked.
bool sessionReady(Container& root)
{
    return root.notifier(sessionControllerProvider)->openContainer() != nullptr && !deviceLockedNow();
}

// Completes once a session is open and the device unlocked; both watches end with the wait.
QCoro::Task<void> sessionAndUnlock(Container& root)
{
    if (sessionReady(root)) {
        co_return;
    }
    // Shared between this coroutine and the check, which both watches hold a copy of.
    auto ready = std::make_shared<detail::QueueTurn>();
    Container* rootPointer = &root;
    // Either watch may bring the last missing condition, so both run the same full check: an
    // unlock without a session does not open the turn, nor does a session on a locked device. The
    // `isOpen` test keeps a later change from opening it twice.
    const auto check = [rootPointer, ready] {
        if (!ready->isOpen() && sessionReady(*rootPointer)) {
            ready->open();
        }
    };
    Subscription session =
        root.listen(sessionControllerProvider, [check](const SessionContainer*, const SessionContainer&) { check(); });
    // Kept in a variable because `removeListener` needs the same listener object again.
    const auto lockListener = WatchableValue<DeviceLockState>::makeListener(check);
    deviceLockStore().addListener(lockListener);
    // Nothing suspends between the readiness check at the top and this await, so a change on the
    // same thread cannot slip in between and leave the wait hanging.
    auto opened = qCoro(ready.get(), &detail::QueueTurn::opened);
    co_await std::move(opened);
    // The lock store is not tied to this coroutine; without the removal it would keep the listener
    // after the wait.
    deviceLockStore().removeListener(lockListener);
}

QCoro::Task<void> settleJournalAtStart(Container& root)
{
    std::optional<QString> reason;
    try {
        auto settling = root.read(teardownJournalProvider)->settle();
        const TeardownSettled settled = co_await std::move(settling);
        // Yields a record if the settling ran a teardown. Without one, or after a failure,
        // `reason` stays unset and the start is not sent to the login here. A record with the
        // reason "revoked" leads to `/login?reason=revoked`.
        if (const auto record = settled.ranRecord()) {
            reason = record->reason;
        }
    } catch (...) {
        AppLogger::error(QStringLiteral("Start: Ein begonnener Abbau endete nicht"), LogArea::auth,
                         std::current_exception());
    }
    if (reason) {
        root.read(navigatorProvider)->go(QStringLiteral("/login?reason=") + *reason);
    }
}

QCoro::Task<void> clearEarlierInstallAtStart(Container& root)
{
    const auto storage = root.read(secureStorageProvider);
    try {
        // Comes before the queueing, so that the old items are already out of sight while the
        // clearing waits for its turn, and stay so if it fails.
        storage->hideEarlierInstall();
        Container* rootPointer = &root;
        std::function<QCoro::Task<void>()> clearing = [rootPointer]() -> QCoro::Task<void> {
            return SessionEstablishmentService::clearEarlierInstall(*rootPointer);
        };
        // Goes through the teardown service's queue, so that the clearing does not overlap with a
        // teardown on the same chain. `clearing` is a local of this coroutine and therefore lives
        // until the await is over.
        auto queued = root.read(sessionTeardownServiceProvider)->serialized<void>(clearing);
        co_await std::move(queued);
    } catch (...) {
        // Whether the storage is still hidden tells the two failures apart: hidden, the old items
        // are still there; visible again, they are gone and just the durable note of it is
        // lacking, so the next start clears once more.
        AppLogger::error(
            storage->isHidden()
                ? QStringLiteral("Start: Der sichere Speicher einer früheren Installation blieb liegen; bis "
                                 "er fällt, bleibt er verborgen")
                : QStringLiteral("Start: Die frühere Installation ist gelöscht, aber nicht dauerhaft "
                                 "vermerkt; der nächste Start räumt noch einmal"),
            LogArea::auth, std::current_exception());
    }
}

QCoro::Task<void> discardRestoreLeftoversAtStart(Container& root)
{
    try {
        auto discarding = discardRestoreLeftovers();
        const bool incoming = co_await std::move(discarding);
        // True if there was an interrupted restore to discard; an ordinary start shows nothing.
        if (incoming) {
            AppLogger::warn(QStringLiteral("Start: Die Reste eines unterbrochenen Restores sind verworfen"),
                            LogArea::backup);
            toasts(root)->showUntilDismissed(
                ToastKind::info,
                QStringLiteral("Die Wiederherstellung wurde unterbrochen. Deine Daten sind unverändert."), understood(),
                NoticeTopic::restore);
        }
    } catch (...) {
        AppLogger::error(QStringLiteral("Start: Die Reste eines Restores blieben liegen"), LogArea::backup,
                         std::current_exception());
    }
}

QCoro::Task<void> reconcileVaultAtStart(Container& root)
{
    try {
        auto reconciling = root.read(localVaultServiceProvider)->reconcileAtStart();
        const VaultStart start = co_await std::move(reconciling);
        // Sets the lock state from the reconciled vault. When the reconcile throws, this is
        // skipped and the lock store keeps the state it had.
        bootDeviceLock(start);
    } catch (...) {
        AppLogger::error(QStringLiteral("Start: Der Abgleich des Tresors scheiterte"), LogArea::auth,
                         std::current_exception());
    }
}

}  // namespace

QCoro::Task<void> recoverAtStart(Container& root)
{
    // Comes first because it can itself note an earlier installation, for instance when
    // preferences and database are both gone. Its sighting of the device mark is kept for the
    // arming below.
    auto binding = bindDeviceIdentity(root);
    const DeviceMarkSighting sighting = co_await std::move(binding);
    if (root.read(appPrefsProvider)->read(PrefKeys::earlierInstallPending) == true) {
        auto clearing = clearEarlierInstallAtStart(root);
        co_await std::move(clearing);
    }
    // Has to follow the clearing, which removes the keychain items of the app's service: a mark
    // written before it would be lost again.
    auto arming = armDeviceMark(root, sighting);
    co_await std::move(arming);

    // Before the stored session is tried, since a pending journal makes the controller refuse to
    // open one.
    auto settling = settleJournalAtStart(root);
    co_await std::move(settling);
    auto leftovers = discardRestoreLeftoversAtStart(root);
    co_await std::move(leftovers);

    const auto delivery = root.read(fileDeliveryProvider);
    // This and the next task are not awaited: the start goes on to the vault, and both may still
    // be running when the session opens.
    detach(delivery->discardStalePicks(), LogArea::delivery, QStringLiteral("Kopien einer Wahl verwerfen"));
    detach(afterStaleDeliveries(root), LogArea::delivery, QStringLiteral("Unterbrochenes Speichern melden"));
    // Read for its effect alone; from here on, left saves reported later become offers too.
    root.read(leftSaveFollowerProvider);

    // Settles the lock state before the restore below, which depends on whether the device is
    // locked.
    auto reconciling = reconcileVaultAtStart(root);
    co_await std::move(reconciling);
    try {
        auto restoring = root.notifier(sessionControllerProvider)->tryRestoreFromStorage();
        co_await std::move(restoring);
    } catch (...) {
        AppLogger::error(QStringLiteral("Start: Die gespeicherte Sitzung ließ sich nicht öffnen"), LogArea::auth,
                         std::current_exception());
    }
}

// Takes the save by value: the coroutine may wait long for an unlock, and the toast whose action
// started it need not live that long.
QCoro::Task<void> saveOldVersion(Container& root, LeftSave leftSave)
{
    const auto controller = root.notifier(sessionControllerProvider);
    // Remembered for the waiting path. When the session is ready at once, nothing suspends before
    // the saving starts, so no comparison is needed there.
    const int generation = controller->wipeGeneration();
    if (!sessionReady(root)) {
        toasts(root)->show(ToastKind::info,
                           QStringLiteral("Die alte Fassung lässt sich nach dem Entsperren oder Anmelden speichern."));
        auto waiting = sessionAndUnlock(root);
        co_await std::move(waiting);
        // The account's data was wiped during the wait, so the file is no longer this user's to
        // save; the request ends without a toast.
        if (controller->wipeGeneration() != generation) {
            co_return;
        }
    }
    auto saving = root.read(fileDeliveryProvider)->saveLeftVersion(leftSave);
    const LeftVersionOutcome outcome = co_await std::move(saving);
    if (std::holds_alternative<LeftVersionSaved>(outcome)) {
        toasts(root)->show(ToastKind::success, QStringLiteral("Die alte Fassung ist gespeichert."));
    } else if (const auto* notSaved = std::get_if<LeftVersionNotSaved>(&outcome)) {
        // What could not be saved is offered again, so the user can retry. The remaining outcome,
        // handled last, is that no old version exists any more and a retry would be pointless.
        for (const LeftSave& again : notSaved->stillOpen) {
            offerOldVersion(root, again);
        }
        toasts(root)->show(ToastKind::error, QStringLiteral("Die alte Fassung ließ sich nicht speichern."));
    } else {
        toasts(root)->show(ToastKind::info, QStringLiteral("Die alte Fassung gibt es nicht mehr."));
    }
}

}  // namespace sorvantik
