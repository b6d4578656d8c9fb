/*
 * Holds rejection rules per account and hands out the code of the first rule that fits a mutation.
 * Rules are checked before the lock is taken and then appended; a lookup walks them in insertion
 * order and lowers the count under the same lock, so two exchanges cannot spend the same use.
 */
#include "server/sync/forced_rejects.h"

#include "server/http/http_failure.h"

#include <QMutexLocker>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

bool memberMatches(const Json& match, const char* key, const WireMutation& mutation, const WireValue& member)
{
    // A member the rule leaves out sets no condition, so an empty match fits every mutation of the
    // account.
    if (!match.contains(key)) {
        return true;
    }
    const Json& wanted = match[key];
    const Json actual = mutation.json(member);
    if (std::string_view(key) == "op" && wanted.is_string() && actual.is_string()) {
        return QString::fromStdString(wanted.get<std::string>())
                   .compare(QString::fromStdString(actual.get<std::string>()), Qt::CaseInsensitive)
               == 0;
    }
    return wanted == actual;
}

}  // namespace

void ForcedRejects::add(const QString& accountId, const Json& spec)
{
    const Json match = spec.value("match", Json::object());
    const Json code = spec.value("code", Json());
    const Json times = spec.value("times", Json(1));
    if (!match.is_object() || !code.is_string() || !times.is_number_integer()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    const QMutexLocker lock(&m_lock);
    m_rules.push_back(Rule{accountId, match, QString::fromStdString(code.get<std::string>()), times.get<int>()});
}

std::optional<QString> ForcedRejects::take(const QString& accountId, const WireMutation& mutation)
{
    const QMutexLocker lock(&m_lock);
    for (Rule& rule : m_rules) {
        if (rule.accountId != accountId || rule.times == 0
            || !memberMatches(rule.match, "table", mutation, mutation.tableName)
            || !memberMatches(rule.match, "record_id", mutation, mutation.recordId)
            || !memberMatches(rule.match, "op", mutation, mutation.operationType)) {
            continue;
        }
        // A count of 2 goes to 1, then 0, after which the rule stays listed but is skipped. A
        // negative count is not lowered and keeps applying.
        if (rule.times > 0) {
            --rule.times;
        }
        return rule.code;
    }
    return std::nullopt;
}

void ForcedRejects::clear()
{
    const QMutexLocker lock(&m_lock);
    m_rules.clear();
}

}  // namespace sorvantik::server
