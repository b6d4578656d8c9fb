/*
 * Wires the teardown services into the injection containers. SessionTeardown and TeardownJournal
 * are built on the container they are created in and find their collaborators there, while the
 * repository, toast and dialog providers hand out interfaces so that callers do not depend on the
 * concrete classes. The sign-in port is not a separate object but resolves to the session
 * teardown.
 */
#include "app/core/teardown/teardown_providers.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/api_providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

const Provider<std::shared_ptr<SessionTeardown>> sessionTeardownServiceProvider =
    rootShared<std::shared_ptr<SessionTeardown>>(QStringLiteral("sessionTeardownServiceProvider"), [](Ref& ref) {
        return std::make_shared<SessionTeardown>(ref.container());
    });

const Provider<std::shared_ptr<TeardownJournal>> teardownJournalProvider =
    rootShared<std::shared_ptr<TeardownJournal>>(QStringLiteral("teardownJournalProvider"), [](Ref& ref) {
        // The journal keeps a reference to this container, not a share in it, so the container
        // must outlive the journal.
        return std::make_shared<TeardownJournal>(ref.container());
    });

const Provider<std::shared_ptr<IAuthRepository>>
    authRepositoryProvider(QStringLiteral("authRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IAuthRepository> {
        return std::make_shared<AuthRepositoryImpl>(ref.watch(authApiProvider));
    });

const Provider<std::shared_ptr<IToastSink>> toastSinkProvider =
    rootShared<std::shared_ptr<IToastSink>>(QStringLiteral("toastSinkProvider"), [](Ref&) {
        // The controller is the process's own; the provider never owns it.
        return std::shared_ptr<IToastSink>(&ToastController::instance(), [](IToastSink*) {});
    });

const Provider<std::shared_ptr<IDialogHelper>> signOutDialogsProvider(QStringLiteral("signOutDialogsProvider"),
                                                                      [](Ref&) -> std::shared_ptr<IDialogHelper> {
                                                                          return std::make_shared<DialogKit>();
                                                                      });

Override signInPortBinding()
{
    // Watching the service provider instead of building a second SessionTeardown keeps refused
    // tokens and the journal's settling on one and the same chain.
    return signInPortProvider.overrideWith(
        [](Ref& ref) -> std::shared_ptr<SignInPort> { return ref.watch(sessionTeardownServiceProvider); });
}

}  // namespace sorvantik
