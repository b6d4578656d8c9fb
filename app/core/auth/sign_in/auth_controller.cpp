/*
 * Runs sign-in, recovery, password change, web login and crypto set-up, and turns their failures
 * into text for the user. login() and recover() share publish(), which takes the state from
 * loading to a result or an error; completeWebLogin() does the same by itself. changePassword()
 * and completeCryptoBootstrap() leave the state alone and return an error text, or nothing on
 * success. build() has to run before them, because it stores the container they read their
 * services from.
 */
#include "app/core/auth/sign_in/auth_controller.h"

#include "app/core/auth/sign_in/sign_in_providers.h"
#include "app/core/database/sqlite_code.h"
#include "app/core/network/failures/crypto_bootstrap_conflict_exception.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/error_text.h"
#include "app/core/result/error_wrappers.h"
#include "app/core/session/auth_message.h"
#include "app/core/session/session_establishment_service.h"
#include "packages/crypto/secure_memory.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

namespace {

const QString kLoginFallback =
    QStringLiteral("Anmeldung fehlgeschlagen – bitte Verbindung prüfen und erneut versuchen.");
const QString kRecoveryFallback =
    QStringLiteral("Wiederherstellung fehlgeschlagen – bitte Verbindung prüfen und erneut versuchen.");
const QString kChangeFallback = QStringLiteral("Passwort-Wechsel fehlgeschlagen – bitte erneut versuchen.");

// The error state of the controller: its object is the text to show.
AuthState failedWith(const QString& text)
{
    return AuthState::error(std::make_exception_ptr(AuthMessage(text)));
}

}  // namespace

std::optional<QString> LoginProgressNotifier::build(Ref&)
{
    return std::nullopt;
}

void LoginProgressNotifier::set(std::optional<QString> text)
{
    // Progress texts that repeat the current one are dropped here, so they cause no state change.
    if (state() != text) {
        setState(std::move(text));
    }
}

AuthState AuthController::build(Ref& ref)
{
    m_container = &ref.container();
    // Data without a result means that no attempt has finished yet, which keeps it apart from
    // loading and from an error.
    return AuthState::data(std::nullopt);
}

Container& AuthController::container() const
{
    // Null until build() has run.
    if (m_container == nullptr) {
        throw StateError(QStringLiteral("Der Anmelde-Controller gehört zu keinem Container"));
    }
    return *m_container;
}

// Chooses the text in steps: an AuthMessage already carries its wording and is returned unlogged;
// other failures are logged, then a SQLite error as innermost cause gets its own description and
// the rest get the fallback.
QString AuthController::userText(std::exception_ptr failure, const QString& fallback)
{
    try {
        // Rethrowing is the way to find out the type behind an exception_ptr.
        std::rethrow_exception(failure);
    } catch (const AuthMessage& message) {
        return message.message();
    } catch (...) {
        AppLogger::warn(QStringLiteral("Auth-Vorgang fehlgeschlagen"), LogArea::auth, std::current_exception());
    }
    // The local database failing (a full disk, a read-only folder) is nothing a connection check
    // mends: the teacher gets the database's own sentence.
    if (sqliteExtendedCode(innermostCause(failure))) {
        return describeError(failure);
    }
    return fallback;
}

QCoro::Task<void> AuthController::publish(std::function<QCoro::Task<LoginResult>()> operation, QString fallback)
{
    // Keeps the controller alive across the wait, since the state is set after it even if the
    // container has let go of the controller by then.
    const auto self = shared_from_this();
    // Fetched before the wait, so clearing the progress afterwards does not need the container
    // again.
    const auto progress = container().notifier(loginProgressProvider);
    setState(AuthState::loading());
    std::exception_ptr failure;
    std::optional<LoginResult> result;
    try {
        // `operation` is held by value in this coroutine's frame, so what it captured lives until
        // the awaited task has ended. Calling it inside the try also catches what it throws before
        // returning a task.
        auto running = operation();
        result = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared on success and failure alike, and before the final state, so no progress text stands
    // beside a finished attempt.
    progress->set(std::nullopt);
    setState(failure ? failedWith(userText(failure, fallback)) : AuthState::data(result));
}

QCoro::Task<void> AuthController::login(QString email, QString password)
{
    const auto service = container().read(authServiceProvider);
    const auto progress = container().notifier(loginProgressProvider);
    const ProgressSetter onProgress = [progress](const QString& text) { progress->set(text); };
    // The lambda is not a coroutine itself: it passes on the service's task, and publish() decides
    // when it starts, after setting the loading state.
    const std::function<QCoro::Task<LoginResult>()> operation = [service, email, password, onProgress] {
        return service->login(email, password, AnyAccount{}, onProgress);
    };
    auto publishing = publish(operation, kLoginFallback);
    co_await std::move(publishing);
}

QCoro::Task<void> AuthController::recover(QString email, QString words, QString newPassword)
{
    const auto service = container().read(authServiceProvider);
    const std::function<QCoro::Task<LoginResult>()> operation = [service, email, words, newPassword] {
        return service->recoverWithMnemonic(email, words, newPassword);
    };
    auto publishing = publish(operation, kRecoveryFallback);
    co_await std::move(publishing);
}

QCoro::Task<std::optional<QString>> AuthController::changePassword(QString currentPassword, QString newPassword,
                                                                   ProgressSetter onProgress)
{
    const auto self = shared_from_this();
    Container& root = container();
    std::exception_ptr failure;
    try {
        auto changing = root.read(authServiceProvider)->changePassword(currentPassword, newPassword, onProgress);
        co_await std::move(changing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return std::nullopt;
    }
    // The failure goes back to the caller as text, so a refused password change does not replace
    // the published sign-in state.
    co_return userText(failure, kChangeFallback);
}

QCoro::Task<void> AuthController::completeWebLogin(QString token, QString dekBase64)
{
    const auto self = shared_from_this();
    Container& root = container();
    setState(AuthState::loading());
    std::exception_ptr failure;
    try {
        // Decoded inside the try block, so an exception from a malformed key text ends in the
        // error state and not in a lasting loading state.
        auto key = std::make_shared<const SecretBytes>(SecretBytes::fromBase64(dekBase64));
        // The sender's text is the caller's to wipe; a copy of its own goes here.
        secureWipeIfSole(dekBase64);
        auto establishing =
            root.read(sessionEstablishmentProvider)->establish(token, std::move(key), SessionSource::qrWebLogin);
        co_await std::move(establishing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Unlike publish(), this shows the error's own text behind a fixed prefix. Success is reported
    // as an existing user whatever establish() returned, as its result is not used.
    setState(failure ? failedWith(QStringLiteral("Fehler beim Web-Login Abschluss: ") + errorToString(failure))
                     : AuthState::data(LoginResult::successExistingUser));
}

QCoro::Task<std::optional<QString>> AuthController::completeCryptoBootstrap()
{
    const auto self = shared_from_this();
    const auto bootstrap = container().read(cryptoBootstrapServiceProvider);
    std::exception_ptr failure;
    try {
        // After an upload that reached the server only the closing steps are left: a second
        // upload would be refused and the words shown would be lost.
        if (!bootstrap->uploaded()) {
            auto uploading = bootstrap->confirmAndUpload();
            co_await std::move(uploading);
        }
        auto finishing = bootstrap->finalize();
        co_await std::move(finishing);
    } catch (const CryptoBootstrapConflictException&) {
        // The conflict is the one failure that leaves as an exception, after the prepared set-up
        // has been cleared, so callers can tell it by type from those returned as text.
        bootstrap->clear();
        throw;
    } catch (...) {
        // Nothing is cleared here, so a later call can go on: if the upload succeeded and
        // finalize() failed, uploaded() lets the retry skip straight to finalize().
        failure = std::current_exception();
    }
    if (!failure) {
        co_return std::nullopt;
    }
    co_return QStringLiteral("Systemfehler beim Einrichten: ") + errorToString(failure);
}

}  // namespace sorvantik
