#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sorvantik::server {

// Rejections the harness orders for mutations it names: by table, record and operation, a given
// number of times (-1: always). They come before every check of the server's own.
class ForcedRejects
{
public:
    // Throws HttpFailure 400 "bad_request" for a rule without a code.
    void add(const QString& accountId, const nlohmann::ordered_json& spec);
    // The code for this mutation, counting the use.
    std::optional<QString> take(const QString& accountId, const nlohmann::ordered_json& mutation);
    void clear() { m_rules.clear(); }

private:
    struct Rule
    {
        QString accountId;
        nlohmann::ordered_json match;
        QString code;
        int times = 1;
    };
    std::vector<Rule> m_rules;
};

}  // namespace sorvantik::server
