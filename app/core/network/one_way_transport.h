#pragma once

#include "app/core/network/api_transport.h"

namespace sorvantik {

// Every request over a connection of its own: a new network manager (no proxy) per request,
// dropped with its connection once the body has arrived or the request failed. The deadline
// covers the whole request; when it passes, the request is aborted. Redirects are never
// followed: a 3xx answer fails with HttpClientException (kRedirectRefused).
class OneWayTransport final : public ApiTransport
{
public:
    static const QString kRedirectRefused;

    QCoro::Task<ApiResponse> send(ApiRequest request, std::chrono::milliseconds deadline) override;
};

}  // namespace sorvantik
