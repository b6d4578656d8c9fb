/*
 * Ends a sign-in when its token is refused and starts a new one when a token is adopted. handle
 * filters the reports and starts tearDown detached; adoptToken and discardAdoptedToken change the
 * token on the same serial chain that tearDown uses for its first step. The mark ties them
 * together: work that waited compares its mark with the current one and gives up if a newer
 * sign-in has taken over. The two flags keep one sign-in from being torn down twice by the same
 * gate.
 */
#include "app/core/teardown/session_teardown.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/teardown/teardown_journal.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/core/login_reason.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

const QString kTeardownFailed = QStringLiteral("Fehler beim Session-Teardown");

}  // namespace

bool isHardGate(AuthFailureCode code)
{
    // Written as an exclusion, so a code added later takes the hard gate unless it is named here.
    return code != AuthFailureCode::tokenInvalid;
}

// A mark exists from the start with both flags false, so a refusal can be handled before any token
// was adopted in this process.
SessionTeardown::SessionTeardown(Container& root)
    : m_root(root)
    , m_mark(SignInMark::next())
{
}

QCoro::Task<void> SessionTeardown::handle(AuthFailureCode code, SignInMark mark, QString rejectedToken)
{
    // Decided before the first wait: the flags can not be overtaken by queued work.
    const bool hard = isHardGate(code);
    // After a soft teardown a second tokenInvalid is dropped, but a hard code still passes,
    // because m_hard is false. After a hard one everything is dropped. A report with an older mark
    // belongs to a sign-in that has already been replaced.
    if (mark != m_mark || m_hard || (!hard && m_handled)) {
        co_return;
    }
    m_handled = true;
    if (hard) {
        m_hard = true;
    }
    detach(tearDown(hard, mark, loginReasonOf(code), rejectedToken), LogArea::auth, QStringLiteral("Session-Teardown"));
}

QCoro::Task<void> SessionTeardown::tearDown(bool hard, SignInMark mark, LoginReason reason, QString rejectedToken)
{
    // The task runs detached, so it has to keep its own object alive. This requires the object to
    // be owned by a shared_ptr; otherwise shared_from_this throws.
    const auto self = shared_from_this();
    AppLogger::warn(hard ? QStringLiteral("401 session_revoked: Sitzung widerrufen – hartes Gate (JWT+DEK weg, Daten "
                                          "bleiben verschlüsselt erhalten)")
                         : QStringLiteral("401 token_invalid: Sitzung abgelaufen – weiches Gate (nur JWT weg)"),
                    LogArea::auth);

    // Filled only when a hard teardown was journalled. It stays empty for the soft gate, for an
    // outdated mark and after a failed begin, and then settling and the deliveries are left out.
    std::optional<RevocationBegun> begun;
    std::function<QCoro::Task<void>()> work = [&]() -> QCoro::Task<void> {
        // An adoption queued earlier may have finished in the meantime. Without this check the new
        // sign-in's token would be deleted.
        if (mark != m_mark) {
            co_return;
        }
        if (hard) {
            auto journal = m_root.read(teardownJournalProvider);
            auto beginning = journal->beginRevocation(reason, rejectedToken);
            begun = co_await std::move(beginning);
        } else {
            auto deleting = m_root.read(secureStorageProvider)->deleteAuthToken();
            co_await std::move(deleting);
        }
    };
    try {
        auto queued = serialized<void>(work);
        co_await std::move(queued);
    } catch (...) {
        // Logged and not rethrown: even if the keychain or journal fails, the session still closes
        // and the login screen still comes.
        AppLogger::error(kTeardownFailed, LogArea::auth, std::current_exception());
    }

    if (begun) {
        try {
            auto settling = m_root.read(teardownJournalProvider)->settleRevocation(*begun);
            const TeardownSettled settled = co_await std::move(settling);
            settled.throwIfIncomplete();
        } catch (...) {
            AppLogger::error(kTeardownFailed, LogArea::auth, std::current_exception());
        }
    }

    // Checked again because settling takes time outside the action queued above. If a new sign-in
    // was adopted meanwhile, closing now could hit its session and send the teacher back to the
    // login screen.
    if (mark != m_mark) {
        co_return;
    }
    try {
        auto closing = m_root.read(sessionCloserProvider)->close();
        co_await std::move(closing);
    } catch (...) {
        AppLogger::error(kTeardownFailed, LogArea::auth, std::current_exception());
    }
    // Has its own try block, so a session that fails to close does not block the way to the login
    // screen.
    try {
        m_root.read(navigatorProvider)->go(loginLocation(reason));
    } catch (...) {
        AppLogger::error(kTeardownFailed, LogArea::auth, std::current_exception());
    }
    if (begun) {
        try {
            auto discarding = m_root.read(teardownJournalProvider)->discardStaleDeliveries();
            co_await std::move(discarding);
        } catch (...) {
            AppLogger::error(QStringLiteral("Ausliefer-Dateien blieben nach dem Widerruf liegen"), LogArea::auth,
                             std::current_exception());
        }
    }
}

QCoro::Task<SignInMark> SessionTeardown::adoptToken(QString token)
{
    const auto self = shared_from_this();
    // Captures the token by reference; it is a parameter of this coroutine, which waits until the
    // queued action has finished.
    std::function<QCoro::Task<SignInMark>()> work = [this, &token]() -> QCoro::Task<SignInMark> {
        auto withdrawing = m_root.read(teardownJournalProvider)->withdraw();
        co_await std::move(withdrawing);
        auto saving = m_root.read(secureStorageProvider)->saveAuthToken(token);
        co_await std::move(saving);
        // Changed only after withdrawing and saving have succeeded, so a throw from either leaves
        // mark and flags as they were. From here on, queued work that carries the previous mark no
        // longer matches.
        m_mark = SignInMark::next();
        m_handled = false;
        m_hard = false;
        const SignInMark adopted = m_mark;
        // The token is adopted; a session that stays open is logged, not the adoption's failure.
        try {
            const auto closer = m_root.read(sessionCloserProvider);
            if (closer->openContainer() != nullptr) {
                auto closing = closer->close();
                co_await std::move(closing);
            }
        } catch (...) {
            AppLogger::error(kTeardownFailed, LogArea::auth, std::current_exception());
        }
        co_return adopted;
    };
    auto queued = serialized<SignInMark>(work);
    co_return co_await std::move(queued);
}

QCoro::Task<void> SessionTeardown::discardAdoptedToken(SignInMark mark)
{
    const auto self = shared_from_this();
    std::function<QCoro::Task<void>()> work = [this, mark]() -> QCoro::Task<void> {
        // With a newer mark current, the stored token belongs to that sign-in and has to stay.
        if (mark != m_mark) {
            co_return;
        }
        // Set before the wait, so a refusal arriving during the deletion is dropped by handle.
        // Both flags stay set even if the deletion throws.
        m_handled = true;
        m_hard = true;
        auto deleting = m_root.read(secureStorageProvider)->deleteAuthToken();
        co_await std::move(deleting);
    };
    auto queued = serialized<void>(work);
    co_await std::move(queued);
}

// Sets both flags, since m_handled alone would still let a hard code through handle. The mark
// stays the same, and adoptToken is what clears the flags again.
void SessionTeardown::markHandled()
{
    m_handled = true;
    m_hard = true;
}

}  // namespace sorvantik
