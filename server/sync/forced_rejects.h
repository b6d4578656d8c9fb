#pragma once

#include "server/sync/wire_mutation.h"

#include <QMutex>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sorvantik::server {

// Rejections the harness orders for mutations it names: by table, record and operation, a given
// number of times (-1: always). They come before every check of the server's own. Exchanges of
// several accounts take from them at once.
class ForcedRejects
{
public:
    // Throws HttpFailure 400 "bad_request" for a rule without a code.
    void add(const QString& accountId, const nlohmann::ordered_json& spec);
    // The code for this mutation, counting the use.
    std::optional<QString> take(const QString& accountId, const WireMutation& mutation);
    void clear();

private:
    struct Rule
    {
        QString accountId;
        nlohmann::ordered_json match;
        QString code;
        int times = 1;
    };
    QMutex m_lock;
    std::vector<Rule> m_rules;
};

}  // namespace sorvantik::server
