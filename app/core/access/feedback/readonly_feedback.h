#pragma once

#include "app/core/presentation/toast/toast_request.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>

namespace sorvantik {

// "Zum Konto": opens the account page ("/dashboard/konto") with the router of the context's page.
// Pressed after the page went, it does nothing.
ToastAction accountToastAction(QObject* context);

// Before a screen opens something that writes: true while the database takes writes; otherwise
// the read-only notice as an information toast with the account action (only while the context
// is still shown), and false. A flag that cannot be read counts as writable: the write itself
// then reports what is wrong.
QCoro::Task<bool> warnIfReadonly(Container& container, QObject* context);

}  // namespace sorvantik
