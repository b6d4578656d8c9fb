#include "app/core/webuntis/web_untis_sync_service.h"

#include "app/core/network/http_client_exception.h"
#include "app/core/network/timeout_exception.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "packages/core/app_constants.h"
#include "packages/core/readonly_mode_exception.h"
#include "packages/observability/app_logger.h"
#include "packages/webuntis/untis_gateway_exception.h"
#include "packages/webuntis/web_untis_sync_exception.h"

namespace sorvantik {

namespace {

// The refusal an error carries: a coded WebUntis refusal other than the cross-year one.
std::optional<UntisRejection> rejectionOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UntisCrossYearException&) {
        return std::nullopt;
    } catch (const UntisGatewayException& refusal) {
        if (refusal.code()) {
            return UntisRejection::ofCode(refusal.code());
        }
    } catch (...) {
    }
    return std::nullopt;
}

// Expected trouble: the account is read-only, or the network or WebUntis did not answer.
bool isExpectedTrouble(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ReadonlyModeException&) {
        return true;
    } catch (const HttpClientException&) {
        return true;
    } catch (const TimeoutException&) {
        return true;
    } catch (...) {
    }
    return false;
}

std::optional<QString> valueOf(const QMap<QString, std::optional<QString>>& data, const QString& key)
{
    return data.value(key, std::nullopt);
}

}  // namespace

WebUntisSyncService::WebUntisSyncService(Collaborators collaborators)
    : m_c(std::move(collaborators))
{
}

QCoro::Task<std::optional<UntisRejection>> WebUntisSyncService::lastRejection()
{
    const auto syncState = m_c.syncState;
    auto reading = syncState->lastRejection();
    const std::optional<StoredUntisRejection> stored = co_await std::move(reading);
    if (!stored) {
        co_return std::nullopt;
    }
    co_return stored->reason;
}

QCoro::Task<std::optional<UntisCredentials>> WebUntisSyncService::getStoredCredentials()
{
    const auto storage = m_c.secureStorage;
    auto reading = storage->getWebUntisData();
    const QMap<QString, std::optional<QString>> data = co_await std::move(reading);
    const std::optional<QString> server = valueOf(data, QStringLiteral("server"));
    const std::optional<QString> username = valueOf(data, QStringLiteral("username"));
    if (!server || !username) {
        co_return std::nullopt;
    }
    co_return UntisCredentials{*server, valueOf(data, QStringLiteral("school")).value_or(QString()), *username,
                               valueOf(data, QStringLiteral("password")).value_or(QString())};
}

QCoro::Task<void> WebUntisSyncService::testCredentials(QString password, QString school, QString server,
                                                       QString username)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    const auto gateway = m_c.gateway;
    Acquire acquire = [gateway, password, school, server, username]() -> QCoro::Task<UntisSessionHandle> {
        return [](std::shared_ptr<IUntisGateway> gateway, QString password, QString school, QString server,
                  QString username) -> QCoro::Task<UntisSessionHandle> {
            co_await gateway->authenticate(server, school, username, password);
            co_return UntisSessionHandle{school, server};
        }(gateway, password, school, server, username);
    };
    Body<bool> body = [](UntisSessionHandle) -> QCoro::Task<bool> { co_return true; };
    try {
        auto running = self->withSession<bool>(std::move(body), std::move(acquire));
        co_await std::move(running);
    } catch (...) {
        self->reportUnlessEnded(QStringLiteral("Verbindungstest"), std::current_exception());
        throw;
    }
}

QCoro::Task<void> WebUntisSyncService::updateCredentials(QString password, QString school, QString server,
                                                         QString username)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    // A name the client would refuse is never stored.
    self->m_c.checkServer(server);
    auto reading = self->m_c.secureStorage->getWebUntisData();
    const QMap<QString, std::optional<QString>> stored = co_await std::move(reading);
    const bool connectionChanged = valueOf(stored, QStringLiteral("server")) != std::optional<QString>(server)
                                   || valueOf(stored, QStringLiteral("school")) != std::optional<QString>(school);
    auto saving = self->m_c.secureStorage->saveWebUntisData(server, school, username, password, std::nullopt);
    co_await std::move(saving);
    if (connectionChanged) {
        co_await self->invalidateDerivedState();
    }
}

QCoro::Task<void> WebUntisSyncService::clearCredentials()
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    auto deleting = self->m_c.secureStorage->deleteWebUntisData();
    co_await std::move(deleting);
    co_await self->invalidateDerivedState();
}

QCoro::Task<void> WebUntisSyncService::invalidateDerivedState()
{
    const auto syncState = m_c.syncState;
    const auto lessons = m_c.lessons;
    const auto clock = m_c.clock;
    try {
        auto clearing = syncState->clearAll();
        co_await std::move(clearing);
        // Lessons before today stay: they are the past the teacher kept records for.
        const DaySpan fromToday(clock->now().toLocalDay(), AppConstants::maxDbDate());
        auto removing = lessons->clearLessonsInRange(fromToday);
        co_await std::move(removing);
    } catch (...) {
        AppLogger::warn(QStringLiteral("WebUntis-Zustands-Invalidierung unvollständig (Best-Effort)"),
                        LogArea::webuntis, std::current_exception());
    }
}

QCoro::Task<UntisSessionHandle> WebUntisSyncService::authenticate()
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    auto reading = self->m_c.secureStorage->getWebUntisData();
    const QMap<QString, std::optional<QString>> data = co_await std::move(reading);
    const std::optional<QString> server = valueOf(data, QStringLiteral("server"));
    const std::optional<QString> school = valueOf(data, QStringLiteral("school"));
    const std::optional<QString> username = valueOf(data, QStringLiteral("username"));
    const std::optional<QString> password = valueOf(data, QStringLiteral("password"));
    if (!server || !school || !username || !password || username->isEmpty()) {
        throw WebUntisSyncException();
    }
    auto login = self->m_c.gateway->authenticate(*server, *school, *username, *password);
    co_await std::move(login);
    if (self->m_c.life->alive()) {
        std::optional<QString> personId;
        if (const std::optional<qint64> id = self->m_c.gateway->personId()) {
            personId = QString::number(*id);
        }
        auto saving = self->m_c.secureStorage->saveWebUntisData(*server, *school, *username, *password, personId);
        co_await std::move(saving);
    }
    co_return UntisSessionHandle{*school, *server};
}

void WebUntisSyncService::report(const QString& label, std::exception_ptr error)
{
    const std::optional<UntisRejection> rejection = rejectionOf(error);
    bool expected = isExpectedTrouble(error);
    if (rejection) {
        expected = rejection->kind != UntisRejectionKind::other && rejection->kind != UntisRejectionKind::appRequest;
    }
    if (expected) {
        AppLogger::warn(QStringLiteral("WebUntis-") + label + QStringLiteral(" nicht möglich"), LogArea::webuntis,
                        std::move(error));
        return;
    }
    std::optional<Diagnostic> diagnostic;
    if (rejection) {
        diagnostic = Diagnostic::untis(*rejection->code, nameOf(rejection->kind));
    }
    AppLogger::error(QStringLiteral("WebUntis-") + label + QStringLiteral(" fehlgeschlagen"), LogArea::webuntis,
                     std::move(error), std::nullopt, std::move(diagnostic));
}

void WebUntisSyncService::reportUnlessEnded(const QString& label, std::exception_ptr error) const
{
    if (!m_c.life->alive()) {
        AppLogger::debug(QStringLiteral("WebUntis-") + label + QStringLiteral(" endet mit der Sitzung"),
                         LogArea::webuntis);
        return;
    }
    report(label, std::move(error));
}

}  // namespace sorvantik
