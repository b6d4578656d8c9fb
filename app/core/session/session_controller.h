#pragma once

#include "app/core/auth/session_closer.h"
#include "packages/core/app_error.h"
#include "packages/core/async/serial_queue.h"
#include "packages/core/async/sign_in_mark.h"
#include "packages/core/async/stream.h"
#include "packages/crypto/secret_bytes.h"
#include "packages/injection/notifier.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace sorvantik {

class Container;

// The open session container; shared so that a watcher may hold it past its disposal, which
// only makes every later read of it fail.
using SessionContainer = std::shared_ptr<Container>;

// What a session swap came to.
struct SwappedInSession
{
    SessionContainer container;
};
// The body ran; the session stayed closed.
struct SwappedWithoutSession
{
};
// The body did not run: the given container was no longer the open one.
struct NoOpenSession
{
};
using SessionSwap = std::variant<SwappedInSession, SwappedWithoutSession, NoOpenSession>;

// The one owner of the session container: opens it (sign-in, unlock, start, after a backup
// swap), closes it, and disposes a closed or replaced container after the next frame. Runs the
// restore section, the one region in which a backup restore may replace the database while no
// session is open. Lives in the root container (sessionControllerProvider); its state is the open
// session container or none.
class SessionController final : public Notifier<SessionContainer>,
                                public ISessionCloser,
                                public std::enable_shared_from_this<SessionController>
{
public:
    SessionController();
    ~SessionController() override;

    SessionContainer build(Ref& ref) override;

    // The new container, or none when the mark is stale, the sign-in handled or a teardown
    // journal pending. Refused with StateError during a restore section (but for the swap's reopen).
    SessionContainer open(std::shared_ptr<const SecretBytes> key, SignInMark mark);
    // Returns at once; the old container goes after the next frame.
    QCoro::Task<void> close() override;
    // Completes once the old container has been disposed (at once when none was open).
    QCoro::Task<void> closeAndWaitDisposed();
    QCoro::Task<UnlockOutcome> resumeUnlocked(UnlockedDek dek, std::function<bool()> stillWanted) override;

    // Not reentrant: a second section fails with StateError while one runs.
    template<typename T>
    QCoro::Task<T> restoreSection(std::function<QCoro::Task<T>()> body);
    // Closes `container` (when it is still the open one), runs the body, and reopens with the
    // same key and sign-in when the device stayed unlocked and unchanged.
    QCoro::Task<SessionSwap> swapInOpenSession(std::function<QCoro::Task<void>()> body, SessionContainer container);
    // At start: the data key from the keychain opens the session, unless the device is locked.
    QCoro::Task<void> tryRestoreFromStorage();

    int wipeGeneration() const noexcept { return m_wipeGeneration; }
    void raiseWipeGeneration() override { ++m_wipeGeneration; }
    bool restoreRunning() const override { return m_activeRestore != nullptr; }
    // Each start (true) and end (false) of a restore section, for the screens that show it.
    Stream<bool> restoreRunningChanges() const { return m_restoreChanges.stream(); }
    Container* openContainer() const override { return m_container.get(); }
    QCoro::Task<void> restoreSectionEnded() override;

private:
    using Completion = detail::QueueTurn;

    Container& root() const;
    // Disposes the container once the next frame has ended; the completion opens then.
    std::shared_ptr<Completion> disposeAfterFrame(SessionContainer container);
    void setContainer(SessionContainer container);
    QCoro::Task<SessionContainer> closeSwapReopen(std::shared_ptr<const SecretBytes> key,
                                                  std::function<QCoro::Task<void>()> body);
    static QCoro::Task<void> completed(std::shared_ptr<Completion> completion);

    Container* m_root = nullptr;
    SessionContainer m_container;
    std::shared_ptr<Completion> m_activeRestore;
    StreamController<bool> m_restoreChanges;
    bool m_reopening = false;
    int m_wipeGeneration = 0;
    // The frame callbacks' context: they end with the controller.
    std::unique_ptr<QObject> m_frameContext;
};

template<typename T>
QCoro::Task<T> SessionController::restoreSection(std::function<QCoro::Task<T>()> body)
{
    if (m_activeRestore) {
        throw StateError(QStringLiteral("Es läuft schon ein Restore-Abschnitt"));
    }
    const auto self = shared_from_this();
    auto signal = std::make_shared<Completion>();
    m_activeRestore = signal;
    m_restoreChanges.add(true);
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    try {
        auto running = body();
        if constexpr (std::is_void_v<T>) {
            co_await std::move(running);
            result.emplace(true);
        } else {
            result.emplace(co_await std::move(running));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_activeRestore.reset();
    m_restoreChanges.add(false);
    signal->open();
    if (failure) {
        std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*result);
    }
}

}  // namespace sorvantik
