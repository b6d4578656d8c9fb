#pragma once

#include "app/core/network/api_client.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

namespace sorvantik {

// The account's status, the end of onboarding and the encryption check.
class UserApi
{
public:
    explicit UserApi(std::shared_ptr<ApiClient> client);

    // The status object; none without a stored token or for an answer other than 200, 401, 403.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getUserStatus();
    QCoro::Task<void> completeOnboarding();
    QCoro::Task<void> setEncryptionCheck(QString value);

private:
    // POST with JSON headers expecting 204; another status is logged and thrown as `failure`.
    QCoro::Task<void> postExpectingNoContent(QString path, QByteArray body, QString logName, QString failure);

    std::shared_ptr<ApiClient> m_client;
};

}  // namespace sorvantik
