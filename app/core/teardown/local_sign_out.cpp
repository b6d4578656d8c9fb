/*
 * Signs the teacher out of this device and leads to the login screen. performLogout and
 * emergencyReset differ only in the question they ask; both continue through confirmThenTearDown
 * to teardownLocallyAndGoToLogin, which runs completeLocalSignOut behind a progress display. That
 * one reads the token, marks the sign-in as ended, stops synchronisation, runs the journalled
 * steps and closes the session. Pages are held through QPointer, since they can vanish during any
 * wait.
 */
#include "app/core/teardown/local_sign_out.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/result/step_collector.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/core/login_reason.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

#include <QPointer>

namespace sorvantik {

namespace {

// Runs the journalled part in a fixed order: begin, tell the server, settle, discard the
// deliveries. A throw from beginSignOut ends it before the server hears anything or any data is
// removed here.
QCoro::Task<void> signOutSteps(Container& root, std::optional<QString> token)
{
    const auto journal = root.read(teardownJournalProvider);
    auto beginning = journal->beginSignOut(token);
    const TeardownRecord record = co_await std::move(beginning);
    // While the token is still in the keychain.
    auto telling = root.read(authRepositoryProvider)->logoutOnServer();
    co_await std::move(telling);
    auto settling = journal->settle(record);
    const TeardownSettled settled = co_await std::move(settling);
    StepCollector deliveries(QStringLiteral("Abmelden"), LogArea::auth);
    // The lambda holds its own copy of the journal pointer, so the step does not depend on this
    // function's local variable.
    auto discarding =
        deliveries.run(QStringLiteral("Ausliefer-Dateien"), [journal] { return journal->discardStaleDeliveries(); });
    co_await std::move(discarding);
    // Both results are checked only now, so an incomplete settling does not keep the deliveries
    // from being tried. If both are incomplete, the exception from settling is the one thrown.
    settled.throwIfIncomplete();
    deliveries.throwIfIncomplete();
}

// Whether the open session's outbox holds anything; when it can not be told, the teacher is
// warned as if it did.
QCoro::Task<bool> sessionHasUnsyncedChanges(Container& root)
{
    try {
        Container* session = root.read(sessionCloserProvider)->openContainer();
        // Without an open session there is no sync service to ask, so the milder question is
        // shown.
        if (session == nullptr) {
            co_return false;
        }
        auto asking = session->read(syncServiceProvider)->hasUnsyncedChanges();
        // Awaited inside the try block, so a failure that arises during the wait also ends in the
        // cautious answer true.
        co_return co_await std::move(asking);
    } catch (...) {
        AppLogger::warn(QStringLiteral("Nicht synchronisierte Änderungen ließen sich nicht prüfen"), LogArea::sync,
                        std::current_exception());
    }
    co_return true;
}

QCoro::Task<void> confirmThenTearDown(QObject* context, Container& root, QString title, QString message,
                                      QString confirmLabel)
{
    const QPointer<QObject> screen(context);
    auto asking =
        root.read(signOutDialogsProvider)
            ->showConfirmDialog(context, title, message, confirmLabel, ConfirmDialogOptions{.isDestructive = true});
    const bool confirmed = co_await std::move(asking);
    // A page that vanished while the dialog was open cancels the teardown, even if the teacher had
    // confirmed.
    if (!confirmed || !screen) {
        co_return;
    }
    auto tearing = teardownLocallyAndGoToLogin(screen.data(), root);
    co_await std::move(tearing);
}

}  // namespace

QCoro::Task<void> completeLocalSignOut(Container& root)
{
    // The token is read first, because the steps further down need it for the journal entry. If
    // reading throws, the sign-in is not marked as ended and the session stays open. An absent
    // token is passed on as an empty optional.
    auto reading = root.read(teardownJournalProvider)->signOutToken();
    const std::optional<QString> token = co_await std::move(reading);
    // From here on the sign-in counts as ended: no 401 or unlock can interleave.
    root.read(sessionTeardownServiceProvider)->markHandled();

    const auto controller = root.read(sessionCloserProvider);
    try {
        if (Container* session = controller->openContainer()) {
            // Only what the session has started needs stopping.
            if (session->exists(syncConnectivityProvider)) {
                session->read(syncConnectivityProvider)->disconnect();
            }
            if (session->exists(syncServiceProvider)) {
                session->read(syncServiceProvider)->dispose();
            }
        }
    } catch (...) {
        // An engine whose build failed never started and has nothing to stop; the teacher asked
        // for the device's data to go, so the steps run regardless.
        AppLogger::error(QStringLiteral("Synchronisation ließ sich beim Abmelden nicht anhalten"), LogArea::sync,
                         std::current_exception());
    }
    // The failure is held back because the session has to be closed in either case, and a handler
    // can not await the closing.
    std::exception_ptr failure;
    try {
        auto steps = signOutSteps(root, token);
        co_await std::move(steps);
    } catch (...) {
        failure = std::current_exception();
    }
    // The container closes after the steps, which until then run with the session container still
    // in place. An exception held in failure reaches the caller only once closing has finished.
    auto closing = controller->close();
    co_await std::move(closing);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> teardownLocallyAndGoToLogin(QObject* context, Container& root)
{
    const QPointer<QObject> screen(context);
    try {
        // Kept in a local variable, so the action stays alive in this frame while the progress
        // display awaits it.
        std::function<QCoro::Task<void>()> signOut = [&root] { return completeLocalSignOut(root); };
        auto running = root.read(signOutDialogsProvider)->runWithProgress(context, signOut, std::nullopt);
        co_await std::move(running);
    } catch (const SignOutNotBegun&) {
        AppLogger::error(QStringLiteral("Abmelden begann nicht"), LogArea::auth, std::current_exception());
        if (screen) {
            root.read(toastSinkProvider)
                ->showError(QStringLiteral("Das Abmelden ging nicht; du bist weiter angemeldet."));
        }
        // The one failure that does not lead to the login screen: the teacher is still signed in
        // and stays on the page. Other failures fall through to the code below.
        co_return;
    } catch (...) {
        AppLogger::error(QStringLiteral("Logout-Fehler"), LogArea::auth, std::current_exception());
        if (screen) {
            root.read(toastSinkProvider)
                ->showError(QStringLiteral("Ein Fehler ist aufgetreten. Bitte App neu starten."));
        }
    }
    // Noted before the provider is read, because that read can move the router and so destroy the
    // page. Checking the pointer afterwards could then skip the way to the login screen.
    const bool stillShown = !screen.isNull();
    // A removed database keeps its fault recorded until the next database object is made. Made
    // now, before the way to the login screen, the redirect no longer leads back to the schema
    // wall; the fault's end moves the router off the wall by itself.
    root.read(tableAccessProvider);
    if (stillShown) {
        root.read(navigatorProvider)->go(loginLocation(LoginReason::signedOut));
    }
}

QCoro::Task<void> performLogout(QObject* context, Container& root)
{
    const QPointer<QObject> screen(context);
    auto asking = sessionHasUnsyncedChanges(root);
    const bool unsynced = co_await std::move(asking);
    // The check for changes may have taken a while; without its page there is nowhere to show the
    // dialog, and nothing has been changed yet.
    if (!screen) {
        co_return;
    }
    // The value is also true when the check failed, so the stronger warning can appear although
    // the outbox is empty.
    const QString title = unsynced ? QStringLiteral("Nicht synchronisierte Änderungen") : QStringLiteral("Abmelden?");
    const QString message = unsynced ? QStringLiteral("Auf diesem Gerät gibt es Änderungen, die noch nicht "
                                                      "synchronisiert wurden. Beim Abmelden gehen sie verloren.")
                                     : QStringLiteral("Beim Abmelden werden alle lokalen Daten von diesem Gerät "
                                                      "entfernt. Deine Daten bleiben auf dem Server gespeichert und "
                                                      "werden beim nächsten Login geladen.");
    const QString confirm = unsynced ? QStringLiteral("Trotzdem abmelden") : QStringLiteral("Abmelden");
    auto confirming = confirmThenTearDown(screen.data(), root, title, message, confirm);
    co_await std::move(confirming);
}

// Asks no session about pending changes, so the message mentions their loss every time. After the
// confirmation it takes the same path as performLogout, which makes it a complete sign-out and not
// just a removal of the database.
QCoro::Task<void> emergencyReset(QObject* context, Container& root)
{
    auto confirming = confirmThenTearDown(
        context, root, QStringLiteral("Lokale Daten zurücksetzen?"),
        QStringLiteral("Die lokale Datenbank dieses Geräts wird entfernt. Nach dem nächsten Login lädt die App deine "
                       "Daten neu vom Server. Änderungen, die dieses Gerät noch nicht synchronisiert hatte, gehen "
                       "dabei verloren."),
        QStringLiteral("Zurücksetzen"));
    co_await std::move(confirming);
}

}  // namespace sorvantik
