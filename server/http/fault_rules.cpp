/*
 * Turns JSON rules into faults and plays them out on matching requests. `add` parses a rule fully
 * before storing it, so a malformed one is refused up front and not when a request hits it. `take`
 * walks the stored rules in insertion order, updates their counters and hands back a copy of the
 * action; `serve` then works from that copy, so removing or clearing rules does not alter a
 * request already under way. `pre` is only checked and carried here, since `serve` does not act on
 * it.
 */
#include "server/http/fault_rules.h"

#include "server/http/http_failure.h"

#include <QCoroSignal>
#include <QCoroTimer>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void badFault()
{
    throw HttpFailure(400, QStringLiteral("bad_fault"));
}

// A key the rule leaves out restricts nothing. A key that is present needs a string equal to the
// request's value, so a rule naming an account does not match a request without one.
bool textMatches(const Json& match, const char* key, const std::optional<QString>& value)
{
    if (!match.contains(key)) {
        return true;
    }
    return value && match[key].is_string() && match[key].get<std::string>() == value->toStdString();
}

HttpResponse responseOf(const Json& respond)
{
    if (!respond.is_object() || !respond.value("status", Json()).is_number_integer()) {
        badFault();
    }
    HttpResponse response;
    response.status = respond["status"].get<int>();
    // `body_raw` wins over `body` and goes out byte for byte without a content type; `body` is
    // dumped as JSON, so the string "x" is sent with its quotes.
    if (respond.contains("body_raw")) {
        response.body = QByteArray::fromStdString(respond["body_raw"].get<std::string>());
    } else if (respond.contains("body")) {
        response.body = QByteArray::fromStdString(respond["body"].dump());
        response.withHeader("Content-Type", "application/json");
    }
    const Json headers = respond.value("headers", Json::object());
    for (const auto& [name, value] : headers.items()) {
        response.withHeader(QByteArray::fromStdString(name),
                            QByteArray::fromStdString(value.is_string() ? value.get<std::string>() : value.dump()));
    }
    return response;
}

}  // namespace

FaultAction FaultRules::actionOf(const Json& action)
{
    if (!action.is_object()) {
        badFault();
    }
    FaultAction result;
    try {
        if (action.contains("respond")) {
            result.respond = responseOf(action["respond"]);
        }
        result.delayMs = action.value("delay_ms", 0);
        result.hang = action.value("hang", false);
        result.drop = action.value("drop", false);
        result.dropAfterCommit = action.value("drop_after_commit", false);
        if (action.contains("patch_response")) {
            result.patch = action["patch_response"];
        }
    } catch (const Json::exception&) {
        // A wrong type, such as a string for `delay_ms`, makes the JSON library throw; it is
        // answered as a bad rule.
        badFault();
    }
    // Restores and epochs of the caller's account, run before the request is handled.
    if (action.contains("pre")) {
        const Json& pre = action["pre"];
        const bool restore = pre.is_object() && pre.contains("restore") && pre["restore"].is_number_integer();
        // Compared as JSON values, so a `new_epoch` that is not a boolean counts as false and does
        // not throw outside the try block.
        const bool epoch = pre.is_object() && pre.value("new_epoch", Json(false)) == Json(true);
        if (!restore && !epoch) {
            throw HttpFailure(400, QStringLiteral("unsupported_action"));
        }
        result.pre = pre;
    }
    return result;
}

int FaultRules::add(const Json& spec)
{
    if (!spec.is_object()) {
        badFault();
    }
    Rule rule;
    // The id is used up even if the spec is refused below: after rule 1, a bad spec takes 2 and
    // the next rule gets 3.
    rule.id = m_nextId++;
    rule.spec = spec;
    // Without `match` the rule applies to every request. `nth` and `times` are read from this
    // object too, beside the filters.
    rule.match = spec.value("match", Json::object());
    if (!rule.match.is_object()) {
        badFault();
    }
    try {
        rule.nth = rule.match.value("nth", 1);
        rule.times = rule.match.value("times", 1);
    } catch (const Json::exception&) {
        badFault();
    }
    rule.action = actionOf(spec.value("action", Json()));
    m_rules.push_back(std::move(rule));
    return m_rules.back().id;
}

Json FaultRules::list() const
{
    Json rules = Json::array();
    for (const Rule& rule : m_rules) {
        rules.push_back({{"id", rule.id}, {"rule", rule.spec}, {"seen", rule.seen}, {"fired", rule.fired}});
    }
    return rules;
}

// The id counter carries on, so old ids are not given out again. Requests already held stay held
// until `release`.
void FaultRules::clear()
{
    m_rules.clear();
}

bool FaultRules::remove(int id)
{
    return std::erase_if(m_rules, [id](const Rule& rule) { return rule.id == id; }) > 0;
}

bool FaultRules::matches(const Json& match, const FaultSubject& subject)
{
    if (match.contains("path_prefix")
        && !(match["path_prefix"].is_string()
             && subject.path.startsWith(QString::fromStdString(match["path_prefix"].get<std::string>())))) {
        return false;
    }
    return textMatches(match, "method", subject.method) && textMatches(match, "path", subject.path)
           && textMatches(match, "account", subject.account) && textMatches(match, "client_id", subject.clientId);
}

std::optional<FaultAction> FaultRules::take(const FaultSubject& subject)
{
    for (Rule& rule : m_rules) {
        if (!matches(rule.match, subject)) {
            continue;
        }
        ++rule.seen;
        // With nth 2 and times 2, match 1 passes, matches 2 and 3 fire, and from match 4 on the
        // search moves to later rules. Those do not count a request that an earlier rule acted on.
        if (rule.seen < rule.nth || (rule.times >= 0 && rule.fired >= rule.times)) {
            continue;
        }
        ++rule.fired;
        return rule.action;
    }
    return std::nullopt;
}

QCoro::Task<void> FaultRules::serve(std::optional<FaultAction> fault, std::shared_ptr<PendingReply> reply,
                                    std::function<QCoro::Task<HttpResponse>()> handle, std::function<void(int)> record)
{
    if (fault) {
        if (fault->drop) {
            reply->drop();
            record(0);
            co_return;
        }
        if (fault->delayMs > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(fault->delayMs));
        }
        // Resumes at the next `released` signal, then goes on to the canned answer or the real
        // handler.
        if (fault->hang) {
            co_await qCoro(this, &FaultRules::released);
        }
        if (fault->respond) {
            reply->send(*fault->respond);
            record(fault->respond->status);
            co_return;
        }
    }
    auto handling = handle();
    HttpResponse response = co_await handling;
    if (fault && !fault->patch.is_null()) {
        applyPatch(response, fault->patch);
    }
    if (fault && fault->dropAfterCommit) {
        reply->drop();
    } else {
        reply->send(response);
    }
    record(response.status);
}

void FaultRules::applyPatch(HttpResponse& response, const Json& patch)
{
    // Parsing without exceptions yields a discarded value for a body that is not JSON, which fails
    // the object check and leaves the response untouched.
    auto body = Json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
    if (!body.is_object() || !patch.is_object()) {
        return;
    }
    for (const auto& key : patch.value("remove", Json::array())) {
        if (key.is_string()) {
            body.erase(key.get<std::string>());
        }
    }
    // Runs after the removals, so a key in both lists ends up with the `set` value. Only top-level
    // keys are touched, and a nested object is replaced whole.
    const Json set = patch.value("set", Json::object());
    for (const auto& [key, value] : set.items()) {
        body[key] = value;
    }
    response.body = QByteArray::fromStdString(body.dump());
}

}  // namespace sorvantik::server
