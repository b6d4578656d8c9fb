/*
 * Turns a token and a data key into an open session, working on the root container's services
 * throughout. establish first waits out a running restore section, then adoptIdentity clears what
 * an earlier installation or another account left behind, and establishSteps adopts the token,
 * takes over the server's status, stores the key and opens the session through the controller. The
 * order matters: local data of another account must be gone before the new token and key are
 * stored. The sign-in mark from adoptToken ties the later steps to this sign-in and serves to undo
 * it when one fails.
 */
#include "app/core/session/session_establishment_service.h"

#include "app/core/access/access_providers.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/auth/recovery_gate_providers.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/session/auth_message.h"
#include "app/core/session/session_providers.h"
#include "app/core/teardown/local_data_wipe.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/crypto/decrypt_notice_store.h"
#include "packages/crypto/secure_memory.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

// Keeps a reference only, so the root container has to outlive the service.
SessionEstablishmentService::SessionEstablishmentService(Container& root)
    : m_root(root)
{
}

QCoro::Task<EstablishedSession>
SessionEstablishmentService::establish(QString token, std::shared_ptr<const SecretBytes> key, SessionSource source,
                                       std::optional<QString> email, ExpectedAccount expected)
{
    const auto self = shared_from_this();
    auto restoreEnded = m_root.notifier(sessionControllerProvider)->restoreSectionEnded();
    co_await std::move(restoreEnded);
    auto adopting = adoptIdentity(token, email, expected);
    co_await std::move(adopting);
    // Asked between the two stages on purpose. Before adoptIdentity it could find the token of an
    // account about to be wiped; after adoptToken it would find the new one, and a failed sign-in
    // would leave that behind.
    auto reading = m_root.read(secureStorageProvider)->getAuthToken();
    const std::optional<QString> storedToken = co_await std::move(reading);
    const bool tokenStoredBefore = storedToken.has_value();
    auto establishing = establishSteps(token, std::move(key), source, tokenStoredBefore);
    co_return co_await std::move(establishing);
}

// A failure in any step is caught and kept, because co_await is not allowed inside a catch block
// and the undoing has to wait. What is undone depends on tokenStoredBefore: when true, the token
// stays and so does a session already opened; when false, both go.
QCoro::Task<EstablishedSession> SessionEstablishmentService::establishSteps(QString token,
                                                                            std::shared_ptr<const SecretBytes> key,
                                                                            SessionSource source,
                                                                            bool tokenStoredBefore)
{
    const auto self = shared_from_this();
    const auto teardown = m_root.read(sessionTeardownServiceProvider);
    const auto controller = m_root.notifier(sessionControllerProvider);
    std::optional<SignInMark> mark;
    SessionContainer opened;
    std::exception_ptr failure;
    try {
        auto adoptingToken = teardown->adoptToken(token);
        // mark stays empty if the adoption itself throws, and then there is nothing to discard
        // below.
        mark = co_await std::move(adoptingToken);

        auto fetching = m_root.read(userApiProvider)->getUserStatus();
        const std::optional<nlohmann::ordered_json> answer = co_await std::move(fetching);
        // Without an answer the flags below stay as they are; the sign-in ends with a message for
        // the user and the adopted token is taken back.
        if (!answer) {
            throw AuthMessage(QStringLiteral("Verbindung zum Server-Status fehlgeschlagen. Bitte erneut versuchen."));
        }
        const UserStatus status = UserStatus::fromStatusMap(*answer);

        const auto onboarding = m_root.read(onboardingStoreProvider);
        // The server's word replaces the local flag in both directions, so a completed mark left
        // from earlier does not survive a false. The recovery flag below is treated alike, and
        // both are settled before the session opens.
        if (status.hasCompletedOnboarding) {
            auto marking = onboarding->setCompleted();
            co_await std::move(marking);
        } else {
            AppLogger::warn(QStringLiteral("Onboarding-Flag geleert: Server meldet has_completed_onboarding=false"),
                            LogArea::auth);
            auto clearing = onboarding->clear();
            co_await std::move(clearing);
        }
        const auto recovery = m_root.read(recoveryVerifiedStoreProvider);
        if (status.recoveryVerified) {
            auto marking = recovery->setVerified();
            co_await std::move(marking);
        } else {
            AppLogger::warn(QStringLiteral("Woerter-Gate aktiv: Server meldet recovery_verified=false"), LogArea::auth);
            auto clearing = recovery->clear();
            co_await std::move(clearing);
        }

        // A plain copy for the callback, which then does not depend on the optional in this frame.
        const SignInMark adopted = *mark;
        // The keychain takes the key as text; this one copy is wiped once it has been handed over.
        QString dekText = key->toBase64Text();
        std::exception_ptr notPersisted;
        try {
            // The callback lets the vault ask, at its own moment, whether this sign-in is still
            // the current one; it answers false once the mark has moved or the sign-in has been
            // handled.
            auto persisting = m_root.read(localVaultServiceProvider)->persistDekAtRest(dekText, [teardown, adopted] {
                return teardown->currentMark() == adopted && !teardown->handled();
            });
            co_await std::move(persisting);
        } catch (...) {
            // Held back so that the key text is wiped after a failed hand-over as well as after a
            // successful one.
            notPersisted = std::current_exception();
        }
        secureWipe(dekText);
        if (notPersisted) {
            std::rethrow_exception(notPersisted);
        }

        // The same mark again: if a teardown or another sign-in came during the waits above, open
        // answers null, and the exception leads into the undoing below.
        opened = controller->open(key, adopted);
        if (!opened) {
            throw StateError(QStringLiteral("Die Anmeldung endete"));
        }
        m_root.notifier(deviceLockControllerProvider)->noteSessionAuthenticated();

        std::optional<QString> accountEmail;
        // Taken only when it is a JSON string; with "email": null, or no such field, accountEmail
        // stays empty.
        if (const auto found = answer->find("email"); found != answer->end() && found->is_string()) {
            accountEmail = QString::fromStdString(found->get<std::string>());
        }
        const AccessStatusRef access = std::make_shared<const AccessStatus>(AccessStatus::fromMap(*answer));
        // Read from the new session's container, not the root. A failure here still counts as a
        // failed sign-in, although the session is already open.
        auto applying = opened->read(accessEnforcementProvider)->applyServerStatus(access, accountEmail);
        co_await std::move(applying);

        AppLogger::debug(QStringLiteral("Sitzung etabliert (") + sessionSourceName(source) + QStringLiteral(")."),
                         LogArea::auth);
        co_return EstablishedSession{opened, status};
    } catch (...) {
        failure = std::current_exception();
    }

    // A token adopted here goes again, and with it the session it opened; one stored before
    // (the key set-up finishing an earlier login) stays.
    if (!tokenStoredBefore && mark) {
        // A failure to discard is logged and goes no further, so the caller hears of the error
        // that ended the sign-in.
        try {
            auto discarding = teardown->discardAdoptedToken(*mark);
            co_await std::move(discarding);
        } catch (...) {
            AppLogger::error(QStringLiteral("Anmelden: Das neue Token blieb liegen"), LogArea::auth,
                             std::current_exception());
        }
        // Closed only if it is still the very container opened above; after the waits another one
        // may have taken its place, and that one must stay.
        if (opened && controller->openContainer() == opened.get()) {
            auto closing = controller->close();
            co_await std::move(closing);
        }
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> SessionEstablishmentService::adoptIdentity(QString token, std::optional<QString> email,
                                                             ExpectedAccount expected)
{
    const auto self = shared_from_this();
    const auto journal = m_root.read(teardownJournalProvider);
    // Comes before all else and is not caught: if settling the journal fails, the sign-in ends
    // with nothing adopted.
    auto settling = journal->settle();
    co_await std::move(settling);
    // Files left over do not stop the sign-in, unlike the earlier installation's credentials
    // further down.
    try {
        auto discarding = journal->discardStaleDeliveries();
        co_await std::move(discarding);
    } catch (...) {
        AppLogger::error(QStringLiteral("Anmelden: Ausliefer-Dateien eines beendeten Kontos blieben liegen"),
                         LogArea::auth, std::current_exception());
    }

    const auto prefs = m_root.read(appPrefsProvider);
    const auto teardown = m_root.read(sessionTeardownServiceProvider);
    bool earlierCleared = true;
    try {
        Container* root = &m_root;
        // The flag is read inside the queued work, since work ahead of it in the teardown's queue
        // may already have changed it. The lambda is a coroutine whose captures live in the
        // closure, so it is kept in a local until the wait is over.
        std::function<QCoro::Task<void>()> clearing = [root, prefs]() -> QCoro::Task<void> {
            if (prefs->read(PrefKeys::earlierInstallPending) == true) {
                auto clearingItems = clearEarlierInstall(*root);
                co_await std::move(clearingItems);
            }
        };
        auto queued = teardown->serialized<void>(clearing);
        co_await std::move(queued);
    } catch (...) {
        AppLogger::error(QStringLiteral("Anmelden: Der sichere Speicher einer früheren Installation blieb liegen"),
                         LogArea::auth, std::current_exception());
        earlierCleared = false;
    }
    // Stops before the stored account is compared or wiped. clearEarlierInstall removes the flag
    // last, so the next sign-in tries the clearing again.
    if (!earlierCleared) {
        throw AuthMessage(
            QStringLiteral("Die gespeicherten Zugangsdaten einer früheren Installation ließen sich nicht löschen."));
    }

    const std::optional<QString> accountId = userIdFromJwt(token);
    const std::optional<QString> storedId = prefs->read(PrefKeys::lastLoggedInUserId);
    // Compares the id stored now with the one stored when the recovery began, not with the
    // token's. Two empty ids are equal; an id that has appeared, gone or changed ends the sign-in
    // before the wipe.
    if (const auto* unchanged = std::get_if<UnchangedAccount>(&expected); unchanged && unchanged->id != storedId) {
        throw AccountChangedException();
    }
    // Only a token id equal to the stored one keeps the local data. Stored "a" and token "a" skip
    // the wipe; stored "a" and token "b", nothing stored, or a token without an id all lead into
    // it.
    if (!accountId || storedId != accountId) {
        // Taken first, because the wipe has to discard the token of the sign-in that ends here.
        const SignInMark previous = teardown->currentMark();
        // From here on open refuses, so an unlock finishing during the waits below cannot bring
        // the old account's session back.
        teardown->markHandled();
        // Waits for the disposal and not just the closing, so that the session's container is gone
        // before its database is cleared.
        auto closing = m_root.notifier(sessionControllerProvider)->closeAndWaitDisposed();
        co_await std::move(closing);
        auto wiping = wipeForAccountSwitch(prefs, previous);
        co_await std::move(wiping);
    }
    // Without an email, the stored one stays as the wipe or the earlier sign-in left it.
    if (email) {
        auto storing = prefs->write(PrefKeys::lastLoggedInUser, *email);
        co_await std::move(storing);
    }
    // Written only after the wipe: if that breaks off, the new id is not yet stored, and repeating
    // this sign-in finds a difference and wipes again.
    if (accountId) {
        auto storing = prefs->write(PrefKeys::lastLoggedInUserId, *accountId);
        co_await std::move(storing);
    }
}

// The flag goes last, after the deletion has been made durable; a failure or an abort before that
// leaves it set, and the clearing runs again.
QCoro::Task<void> SessionEstablishmentService::clearEarlierInstall(Container& root)
{
    auto deleting = root.read(secureStorageProvider)->deleteAll();
    co_await std::move(deleting);
    auto durable = root.read(secureStorageDurabilityProvider)->ensureDurable();
    co_await std::move(durable);
    auto removing = root.read(appPrefsProvider)->remove(PrefKeys::earlierInstallPending);
    co_await std::move(removing);
}

// Removes the previous account's data, stored secrets first, then database and preferences, then
// what the root's services hold in memory. No step is caught, so the first failure ends the
// sign-in before the new account's id is written.
QCoro::Task<void> SessionEstablishmentService::wipeForAccountSwitch(std::shared_ptr<AppPrefs> prefs, SignInMark mark)
{
    const auto self = shared_from_this();
    const auto storage = m_root.read(secureStorageProvider);
    auto vault = m_root.read(localVaultServiceProvider)->wipeVaultArtifacts();
    co_await std::move(vault);
    auto dek = storage->deleteDek();
    co_await std::move(dek);
    auto untis = storage->deleteWebUntisData();
    co_await std::move(untis);
    auto token = m_root.read(sessionTeardownServiceProvider)->discardAdoptedToken(mark);
    co_await std::move(token);
    // Makes the deletions above durable before the database is touched.
    auto durable = m_root.read(secureStorageDurabilityProvider)->ensureDurable();
    co_await std::move(durable);

    // Set before the clearing and removed after it, so a clearing that fails or is cut short
    // leaves the flag behind as a trace.
    auto flagging = prefs->write(PrefKeys::staleDeliveries, true);
    co_await std::move(flagging);
    auto clearing = clearLocalData(m_root, rootDatabase(m_root));
    co_await std::move(clearing);
    auto unflagging = prefs->remove(PrefKeys::staleDeliveries);
    co_await std::move(unflagging);
    auto preferences = prefs->wipeAccountScoped();
    co_await std::move(preferences);

    // These live outside the session container, so its disposal did not reset them; without this
    // the next account would start with the previous one's state.
    m_root.read(syncRelayProvider)->reset();
    auto access = m_root.read(accessEnforcementProvider)->resetForAccountSwitch();
    co_await std::move(access);
    decryptNotices().reset();
}

// Built with the root container, and sessionContainerOverrides hands the same instance to each
// session; a caller inside a session therefore also works on the root's services.
const Provider<std::shared_ptr<SessionEstablishmentService>> sessionEstablishmentProvider =
    rootShared<std::shared_ptr<SessionEstablishmentService>>(
        QStringLiteral("sessionEstablishmentProvider"),
        [](Ref& ref) { return std::make_shared<SessionEstablishmentService>(ref.container()); });

}  // namespace sorvantik
