#pragma once

#include <QCoroTask>
#include <QObject>

namespace sorvantik {

class Container;

// The crash-safe sign-out on the root container: journals a sign-out, tells the server, and
// removes keychain items, device lock, local tables, the database file, account preferences and
// file deliveries. Fails with SignOutNotBegun (nothing changed) or with the first incomplete
// step's failure (the session is closed anyway).
QCoro::Task<void> completeLocalSignOut(Container& root);

// The sign-out behind a progress overlay, then the login screen; failures become toasts.
// `context` is an object of the calling page: once it is gone, nothing more is shown.
QCoro::Task<void> teardownLocallyAndGoToLogin(QObject* context, Container& root);
// The teacher's sign-out, after a confirmation that warns about unsynchronised changes.
QCoro::Task<void> performLogout(QObject* context, Container& root);
// The reset of the local database, after a confirmation; also without a session and at the
// schema wall.
QCoro::Task<void> emergencyReset(QObject* context, Container& root);

}  // namespace sorvantik
