#pragma once

#include "app/core/platform/file_delivery.h"

#include <QCoroTask>

namespace sorvantik {

class Container;

// Puts the device's account state in order before the first view: binds the device identity,
// removes an earlier installation's keychain and arms the device mark, finishes an interrupted
// teardown (then the first screen is the login with its reason), discards an interrupted
// restore's side files, reports interrupted file saves, reconciles the PIN vault, sets the
// device-lock state and reopens the stored session when the lock allows. Every step is guarded:
// a failure is logged and the start goes on. Runs once, on the root container.
QCoro::Task<void> recoverAtStart(Container& root);

// The action of the "Alte Fassung speichern" toasts; waits for an open, unlocked session first.
QCoro::Task<void> saveOldVersion(Container& root, LeftSave leftSave);

}  // namespace sorvantik
