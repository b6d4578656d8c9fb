#pragma once

#include "app/core/presentation/toast/i_toast_sink.h"
#include "app/core/teardown/auth_repository.h"
#include "app/core/teardown/session_teardown.h"
#include "app/core/teardown/teardown_journal.h"
#include "app/core/utils/dialogs/i_dialog_helper.h"
#include "packages/injection/override.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// Root-shared: the one session teardown; the account server client's sign-in port.
extern const Provider<std::shared_ptr<SessionTeardown>> sessionTeardownServiceProvider;
// Root-shared: the one teardown journal; the session container does not receive it.
extern const Provider<std::shared_ptr<TeardownJournal>> teardownJournalProvider;
extern const Provider<std::shared_ptr<IAuthRepository>> authRepositoryProvider;
// Root-shared: the process's toasts.
extern const Provider<std::shared_ptr<IToastSink>> toastSinkProvider;
// The dialog kit's confirmation and blocking progress.
extern const Provider<std::shared_ptr<IDialogHelper>> signOutDialogsProvider;

// For the root container: the account server client reports refused tokens to the teardown.
Override signInPortBinding();

}  // namespace sorvantik
