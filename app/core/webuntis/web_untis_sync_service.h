#pragma once

#include "packages/core/clock.h"
#include "packages/core/session_life.h"
#include "packages/webuntis/i_untis_gateway.h"
#include "packages/webuntis/i_untis_lesson_repository.h"
#include "packages/webuntis/i_untis_sync_state_repository.h"
#include "packages/webuntis/i_web_untis_sync_queries.h"

#include <functional>
#include <memory>

namespace sorvantik {

class SecureStorageService;
class WebUntisAddress;

// Where one WebUntis session's requests go.
struct UntisSessionHandle
{
    QString school;
    QString server;
};

// The session's one way to the school's WebUntis server and to what is kept about it: the stored
// credentials (only in the keychain), their test and change, and the last refusal.
class WebUntisSyncService final : public IWebUntisSyncQueries, public std::enable_shared_from_this<WebUntisSyncService>
{
public:
    struct Collaborators
    {
        std::shared_ptr<SecureStorageService> secureStorage;
        std::shared_ptr<IUntisGateway> gateway;
        std::shared_ptr<IUntisLessonRepository> lessons;
        std::shared_ptr<IUntisSyncStateRepository> syncState;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<SessionLife> life;
        // Refuses server names that are not a host name; throws ArgumentError.
        std::function<void(const QString& server)> checkServer;
    };

    explicit WebUntisSyncService(Collaborators collaborators);

    QCoro::Task<std::optional<UntisRejection>> lastRejection() override;
    QCoro::Task<std::optional<UntisCredentials>> getStoredCredentials() override;

    // Logs in with the given values and releases the session; stores nothing. A failure is
    // reported (unless the session ended) and passed on.
    QCoro::Task<void> testCredentials(QString password, QString school, QString server, QString username);
    // A change of server or school throws away what was derived from the old school.
    QCoro::Task<void> updateCredentials(QString password, QString school, QString server, QString username);
    QCoro::Task<void> clearCredentials();

    using Acquire = std::function<QCoro::Task<UntisSessionHandle>()>;
    template<typename T>
    using Body = std::function<QCoro::Task<T>(UntisSessionHandle)>;

    // Runs the body inside a WebUntis session and releases it, whether the body succeeded or not.
    // A failed acquire releases nothing. Without acquire: the stored credentials' login.
    template<typename T>
    QCoro::Task<T> withSession(Body<T> body, Acquire acquire = {});

    // Warns about refusals the teacher can mend and expected network trouble; reports the rest as
    // errors, a refusal with its code and kind.
    static void report(const QString& label, std::exception_ptr error);
    void reportUnlessEnded(const QString& label, std::exception_ptr error) const;

private:
    QCoro::Task<UntisSessionHandle> authenticate();
    // Best effort: removes markers, the rejection and the lessons from today on.
    QCoro::Task<void> invalidateDerivedState();

    Collaborators m_c;
};

template<typename T>
QCoro::Task<T> WebUntisSyncService::withSession(Body<T> body, Acquire acquire)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    UntisSessionHandle handle;
    if (acquire) {
        handle = co_await acquire();
    } else {
        handle = co_await self->authenticate();
    }
    std::exception_ptr failure;
    std::optional<T> result;
    try {
        result.emplace(co_await body(handle));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await self->m_c.gateway->releaseSession(handle.server, handle.school);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return std::move(*result);
}

}  // namespace sorvantik
