#pragma once

#include "server/http/http_response.h"

#include <exception>

namespace sorvantik::server {

// Thrown by a handler or its helpers to answer at once with an error (or any prepared answer).
class HttpFailure : public std::exception
{
public:
    HttpFailure(int status, const QString& detail)
        : m_response(HttpResponse::error(status, detail))
    {
    }
    explicit HttpFailure(HttpResponse response)
        : m_response(std::move(response))
    {
    }
    const char* what() const noexcept override { return "http failure"; }
    const HttpResponse& response() const noexcept { return m_response; }

private:
    HttpResponse m_response;
};

}  // namespace sorvantik::server
