/*
 * Holds the one open session container and publishes its changes through setContainer as the
 * notifier's state. Sign-in, unlock, start and the reopening after a swap all end in open, which
 * compares the caller's sign-in mark with the teardown's current one and answers null instead of
 * opening a session for a sign-in that is over. A closed or replaced container goes through
 * disposeAfterFrame: its decryptor is revoked at once, the rest is disposed a frame later. Members
 * that wait hold shared_from_this, so the controller outlives their waits.
 */
#include "app/core/session/session_controller.h"

#include "app/core/auth/device_lock_store.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/field_decryptor_provider.h"
#include "app/core/router/router_providers.h"
#include "app/core/session/session_container.h"
#include "app/core/session/session_providers.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/core/login_reason.h"
#include "packages/crypto/secure_memory.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"
#include "packages/injection/uncaught_error.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

SessionController::SessionController()
    : m_frameContext(std::make_unique<QObject>())
{
}

SessionController::~SessionController() = default;

SessionContainer SessionController::build(Ref& ref)
{
    // sessionContainerOverrides sets this flag to true, so asking for the controller from inside a
    // session fails here instead of creating a second owner.
    if (ref.watch(isSessionContainerProvider)) {
        throw StateError(rootSharedMisuse(sessionControllerProvider.name()));
    }
    m_root = &ref.container();
    ref.onDispose([this] {
        // The root ends: no frame will come for the open session.
        if (auto open = std::exchange(m_container, nullptr)) {
            // Disposed directly, not through afterFrame; m_container is already empty, so
            // openContainer answers null to whatever runs during the disposal.
            open->dispose();
        }
        m_root = nullptr;
    });
    return m_container;
}

Container& SessionController::root() const
{
    // Null before build has run and again after the root's end; a late call then gets a
    // StateError, not a dangling reference.
    if (m_root == nullptr) {
        throw StateError(QStringLiteral("Der Sitzungs-Controller gehört zu keinem Root-Container"));
    }
    return *m_root;
}

void SessionController::setContainer(SessionContainer container)
{
    // Stored before setState, so that whoever the new state wakes finds the same container through
    // openContainer.
    m_container = std::move(container);
    setState(m_container);
}

SessionContainer SessionController::open(std::shared_ptr<const SecretBytes> key, SignInMark mark)
{
    // closeSwapReopen raises m_reopening around its own call, the one open that may pass while a
    // restore section runs.
    if (m_activeRestore && !m_reopening) {
        throw StateError(QStringLiteral("Sitzung während eines Restores geöffnet"));
    }
    Container& rootContainer = root();
    const auto teardown = rootContainer.read(sessionTeardownServiceProvider);
    if (mark != teardown->currentMark() || teardown->handled()) {
        return nullptr;
    }
    if (rootContainer.read(appPrefsProvider)->read(PrefKeys::teardownPending)) {
        return nullptr;
    }
    // Comes after all refusals, so a refused open changes neither the write access nor the session
    // that is open.
    rootContainer.read(tableAccessProvider)->armWrites();
    // The new container is built and published before the old one is given up: if building throws,
    // the old session stays open, and watchers see no empty state in between.
    SessionContainer previous = m_container;
    setContainer(buildSessionContainer(rootContainer, std::move(key)));
    disposeAfterFrame(std::move(previous));
    return m_container;
}

std::shared_ptr<SessionController::Completion> SessionController::disposeAfterFrame(SessionContainer container)
{
    auto done = std::make_shared<Completion>();
    // Nothing to dispose: the completion is handed back already open, so that a waiter does not
    // hang.
    if (!container) {
        done->open();
        return done;
    }
    // The key goes now, not after the frame: a decode still running on the worker hands nothing out.
    if (container->exists(fieldDecryptorProvider)) {
        // The exists check keeps this read from building a decryptor only to revoke it.
        container->read(fieldDecryptorProvider)->revoke();
    }
    // The callback shares ownership of the container, which therefore lives until the frame even
    // when the caller has let go of it.
    root().read(frameSchedulerProvider)->afterFrame(m_frameContext.get(), [container, done] {
        std::exception_ptr failure;
        try {
            container->dispose();
        } catch (...) {
            failure = std::current_exception();
        }
        // Waiters go on whatever the disposal came to; its failure goes where a frame's would.
        done->open();
        if (failure) {
            handleUncaughtError(failure);
        }
    });
    return done;
}

QCoro::Task<void> SessionController::completed(std::shared_ptr<Completion> completion)
{
    // An opened signal that has already fired does not come again, so waiting for it then would
    // never end.
    if (!completion->isOpen()) {
        auto opened = qCoro(completion.get(), &Completion::opened);
        co_await std::move(opened);
    }
}

QCoro::Task<void> SessionController::close()
{
    if (m_container) {
        SessionContainer previous = m_container;
        setContainer(nullptr);
        disposeAfterFrame(std::move(previous));
    }
    co_return;
}

// Unlike close, returns only after the frame's disposal. Holding the controller matters here:
// m_frameContext would end with it, and the callback that opens the completion with that.
QCoro::Task<void> SessionController::closeAndWaitDisposed()
{
    const auto self = shared_from_this();
    if (!m_container) {
        co_return;
    }
    SessionContainer previous = m_container;
    setContainer(nullptr);
    auto disposed = completed(disposeAfterFrame(std::move(previous)));
    co_await std::move(disposed);
}

QCoro::Task<void> SessionController::restoreSectionEnded()
{
    const auto self = shared_from_this();
    // Asked again after each wait, since another section may have begun before this waiter
    // resumed. restoreSection clears m_activeRestore before it opens the signal, so the ended
    // section is not met twice.
    while (m_activeRestore) {
        auto ended = completed(m_activeRestore);
        co_await std::move(ended);
    }
}

QCoro::Task<UnlockOutcome> SessionController::resumeUnlocked(UnlockedDek dek, std::function<bool()> stillWanted)
{
    const auto self = shared_from_this();
    UnlockOutcome outcome;
    std::exception_ptr failure;
    try {
        // Taken before any wait: a teardown or another sign-in meanwhile makes the open refuse.
        const SignInMark mark = root().read(sessionTeardownServiceProvider)->currentMark();
        auto restoreEnded = restoreSectionEnded();
        co_await std::move(restoreEnded);
        // Asked only now, because the wish to unlock may have lapsed while the restore section
        // ran.
        if (!stillWanted()) {
            outcome = UnlockDiscarded{};
        } else if (open(std::make_shared<const SecretBytes>(dek.bytes()), mark)) {
            outcome = UnlockOpened{};
        } else {
            // A refusal by a stale mark or a handled sign-in can come without a journal entry;
            // that case, and a reason that does not translate, end as expired.
            const auto pending = root().read(teardownJournalProvider)->pending();
            // The pending teardown's reason; a session that simply ran out has none.
            const std::optional<LoginReason> reason = pending ? loginReasonFromWire(pending->reason) : std::nullopt;
            outcome = UnlockWithoutSession{reason.value_or(LoginReason::expired)};
        }
    } catch (...) {
        // Kept until the unlocked key has been zeroed: all three outcomes and a failure pass
        // through that line.
        failure = std::current_exception();
    }
    dek.zero();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}

QCoro::Task<SessionSwap> SessionController::swapInOpenSession(std::function<QCoro::Task<void>()> body,
                                                              SessionContainer container)
{
    const auto self = shared_from_this();
    // Checked before anything is closed, so NoOpenSession means that neither the session nor the
    // database was touched.
    if (!container || container != m_container || root().read(sessionTeardownServiceProvider)->handled()) {
        co_return NoOpenSession{};
    }
    // The shared key is taken out of the container first; once disposed, the container could no
    // longer be read.
    auto swapping = closeSwapReopen(container->read(dekProvider), std::move(body));
    const SessionContainer reopened = co_await std::move(swapping);
    if (reopened) {
        co_return SwappedInSession{reopened};
    }
    co_return SwappedWithoutSession{};
}

QCoro::Task<SessionContainer> SessionController::closeSwapReopen(std::shared_ptr<const SecretBytes> key,
                                                                 std::function<QCoro::Task<void>()> body)
{
    const auto self = shared_from_this();
    std::optional<SignInMark> mark;
    if (m_container) {
        // The mark this session was opened with, not the current one: if a teardown or another
        // sign-in moves the current mark during the body, open finds them unequal and refuses.
        mark = m_container->read(sessionSignInMarkProvider);
    }
    // Noted before the first wait. If it reads 4 here and 5 after the body, the session stays
    // closed even when the device is not locked at that moment.
    const int lockGeneration = deviceLockGeneration();
    auto closing = closeAndWaitDisposed();
    co_await std::move(closing);

    std::exception_ptr failure;
    try {
        auto running = body();
        co_await std::move(running);
    } catch (...) {
        // A failed body does not end the session: reopening is still tried, and the failure is
        // rethrown afterwards.
        failure = std::current_exception();
    }

    SessionContainer reopened;
    if (mark && deviceLockGeneration() == lockGeneration && !deviceLockedNow()) {
        // Raised only around open, which contains no wait, and lowered on both ways out, so no
        // other caller can slip through the restore check.
        m_reopening = true;
        try {
            reopened = open(key, *mark);
        } catch (...) {
            m_reopening = false;
            if (!failure) {
                throw;
            }
            // The body's failure is the one the caller hears of.
            AppLogger::error(QStringLiteral("Sitzung nach dem Tausch nicht wieder geöffnet"), LogArea::auth,
                             std::current_exception());
        }
        m_reopening = false;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return reopened;
}

QCoro::Task<void> SessionController::tryRestoreFromStorage()
{
    const auto self = shared_from_this();
    // A locked device ends here, before the key is read from the keychain.
    if (deviceLockedNow()) {
        co_return;
    }
    auto reading = root().read(secureStorageProvider)->getDek();
    std::optional<QString> text = co_await std::move(reading);
    if (text) {
        std::shared_ptr<const SecretBytes> key;
        try {
            key = std::make_shared<const SecretBytes>(SecretBytes::fromBase64(*text));
        } catch (...) {
            // The key's text is wiped on this path too, before the decoding failure goes on to the
            // caller.
            secureWipeIfSole(*text);
            throw;
        }
        secureWipeIfSole(*text);
        // The mark is read after the keychain has answered, so it is the one in force at the
        // opening; a handled sign-in or a pending teardown still leaves the session closed.
        open(std::move(key), root().read(sessionTeardownServiceProvider)->currentMark());
    }
}

}  // namespace sorvantik
