#pragma once

#include <QString>

#include <exception>

namespace sorvantik::server {

// A JSON-RPC error answer: the stand-in's handlers throw it, the dispatcher answers it with HTTP 200.
class RpcError : public std::exception
{
public:
    RpcError(int code, QString message)
        : m_code(code)
        , m_message(std::move(message))
    {
    }
    const char* what() const noexcept override { return "rpc error"; }
    int code() const noexcept { return m_code; }
    const QString& message() const noexcept { return m_message; }

    static RpcError invalidParams() { return RpcError(-32602, QStringLiteral("Invalid params")); }

private:
    int m_code;
    QString m_message;
};

}  // namespace sorvantik::server
