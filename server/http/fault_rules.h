#pragma once

#include "server/http/http_response.h"
#include "server/http/pending_reply.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvantik::server {

// What a fault rule does to the request it catches.
struct FaultAction
{
    std::optional<HttpResponse> respond;  // answered instead of the real handler
    int delayMs = 0;                      // before answering or handling
    bool hang = false;                    // held until the rules are released
    bool drop = false;                    // connection closed, nothing handled
    bool dropAfterCommit = false;         // handled, then the connection closed
    nlohmann::ordered_json patch;         // {"remove":[…], "set":{…}} on the real answer, or null
    nlohmann::ordered_json pre;           // {"restore": snapshot id} or {"new_epoch": true}, or null
};

// The request as the rules see it.
struct FaultSubject
{
    QString method;
    QString path;
    std::optional<QString> account;
    std::optional<QString> clientId;
};

// The test harness's faults on the public listener. A rule matches by method, path or path
// prefix, account and device; it acts from the nth match on, `times` times (-1: always).
class FaultRules : public QObject
{
    Q_OBJECT

public:
    // Throws HttpFailure 400 "bad_fault" for a rule it cannot read.
    int add(const nlohmann::ordered_json& spec);
    nlohmann::ordered_json list() const;
    void clear();
    bool remove(int id);

    // The action of the first rule that acts on this request, counting the match.
    std::optional<FaultAction> take(const FaultSubject& subject);

    // Answers one request under the action a rule took for it (none: as it is): dropped, delayed,
    // held, answered instead, or handled and then patched or dropped. `record` hears the status
    // sent, 0 for a dropped connection.
    QCoro::Task<void> serve(std::optional<FaultAction> fault, std::shared_ptr<PendingReply> reply,
                            std::function<QCoro::Task<HttpResponse>()> handle, std::function<void(int)> record);

    // Frees every held request.
    void release() { Q_EMIT released(); }

    static void applyPatch(HttpResponse& response, const nlohmann::ordered_json& patch);

Q_SIGNALS:
    void released();

private:
    struct Rule
    {
        int id = 0;
        nlohmann::ordered_json spec;
        nlohmann::ordered_json match;
        int nth = 1;
        int times = 1;
        int seen = 0;
        int fired = 0;
        FaultAction action;
    };
    static bool matches(const nlohmann::ordered_json& match, const FaultSubject& subject);
    static FaultAction actionOf(const nlohmann::ordered_json& action);

    std::vector<Rule> m_rules;
    int m_nextId = 1;
};

}  // namespace sorvantik::server
