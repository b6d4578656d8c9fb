#pragma once

#include "app/core/webuntis/single_shot_timer.h"
#include "app/core/webuntis/web_untis_address.h"
#include "packages/core/time/clock.h"
#include "packages/core/time/day_span.h"
#include "packages/webuntis/ports/i_untis_metadata_source.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace sorvantik {

// A school year as "getSchoolyears" gives it (no id for the fallback without a session).
struct WebUntisSchoolYear
{
    std::optional<qint64> id;
    DaySpan zeitraum;
};

// The one way to the school's WebUntis server: JSON-RPC 2.0 over one network manager of its own,
// one shared session (reused for the same login while its last exchange is under 480 s old) and
// the idle logout. Answers come back as decoded JSON, unchanged. Several callers may share the
// session: each takes it with authenticate and gives it back with releaseSession; the idle
// logout is armed only when no caller holds it any more.
//
// Made through std::make_shared: a running call keeps the service alive.
class WebUntisService final : public IUntisMetadataSource, public std::enable_shared_from_this<WebUntisService>
{
public:
    struct Limits
    {
        // The whole request, connection and answer included.
        std::chrono::milliseconds requestTimeout{10'000};
        std::chrono::milliseconds idleLogout{480'000};
        // An answer beyond this is refused while it arrives.
        qint64 maxAnswerBytes = 32 * 1024 * 1024;
        int maxAnswerDepth = 32;
    };

    WebUntisService(WebUntisAddress address, std::shared_ptr<const Clock> clock,
                    std::unique_ptr<SingleShotTimer> idleTimer, Limits limits);
    ~WebUntisService() override;

    // Establishes a session, or reuses the held one for the same login; takes a hold on it.
    QCoro::Task<void> authenticate(QString server, QString school, QString username, QString password);
    // Never fails.
    QCoro::Task<void> logout(QString server, QString school);
    // Gives a hold back; with none left the session is logged out after the idle time.
    void releaseSession(QString server, QString school);

    QCoro::Task<nlohmann::ordered_json> fetchTeacherTimetable(QString server, QString school, DaySpan days);
    QCoro::Task<nlohmann::ordered_json> fetchClasses(QString server, QString school,
                                                     std::optional<qint64> schoolyearId) override;
    QCoro::Task<nlohmann::ordered_json> fetchSubjects(QString server, QString school) override;
    QCoro::Task<nlohmann::ordered_json> fetchRooms(QString server, QString school) override;
    QCoro::Task<nlohmann::ordered_json> fetchTimegridUnits(QString server, QString school) override;
    QCoro::Task<WebUntisSchoolYear> getExactSchoolYearDates(QString server, QString school, int startYear);

    std::optional<qint64> personId() const noexcept { return m_personId; }
    bool hasSession() const noexcept { return m_sessionId.has_value(); }
    // Ends the session locally (no logout request) and closes the network manager; calls after it fail.
    void dispose();

private:
    struct Answer
    {
        int status = 0;
        QByteArray body;
    };
    struct Login
    {
        QString server;
        QString school;
        QString username;
        QString password;
    };
    struct Target
    {
        QString server;
        QString school;
        QUrl url;
    };

    QCoro::Task<void> signIn(QString server, QString school, QString username, QString password);
    // The address of server and school, checked and built once for the calls that follow.
    const QUrl& urlOf(const QString& server, const QString& school);
    QCoro::Task<Answer> post(QString server, QString school, nlohmann::ordered_json request);
    QCoro::Task<nlohmann::ordered_json> rpc(QString server, QString school, QString context, QString id, QString method,
                                            nlohmann::ordered_json params, bool allowAuthRetry = true);
    // Subjects or rooms: without a session an empty list, without a result a refusal.
    QCoro::Task<nlohmann::ordered_json> fetchNameList(QString server, QString school, QString context, QString id,
                                                      QString method, QString operation);
    nlohmann::ordered_json decode(const QByteArray& body) const;
    bool reusable() const;
    void forgetSession();

    WebUntisAddress m_address;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<SingleShotTimer> m_idleTimer;
    Limits m_limits;
    QPointer<QNetworkAccessManager> m_manager;
    std::optional<Target> m_target;

    std::optional<QString> m_sessionId;
    std::optional<qint64> m_personId;
    std::optional<Instant> m_lastExchange;
    std::optional<Login> m_login;
    int m_holders = 0;
};

}  // namespace sorvantik
