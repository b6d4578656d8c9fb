#pragma once

#include "tests/support/account_server.h"

#include <QStringList>

namespace sorvantik::test {

// The built sorvantik-webuntis, started on an ephemeral port with its admin listener, serving
// the demo fixture (or the one given), and stopped with this object.
class WebUntisStandIn : public AdminListener
{
public:
    explicit WebUntisStandIn(const QStringList& extraArguments = {})
    {
        const auto ports = startPortPrinter(
            m_process, QStringLiteral(SORVANTIK_WEBUNTIS_BINARY),
            QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--admin")} + extraArguments);
        m_port = ports["port"].get<quint16>();
        m_adminPort = ports["admin_port"].get<quint16>();
    }

    ~WebUntisStandIn() { stopProcess(m_process); }

    WebUntisStandIn(const WebUntisStandIn&) = delete;
    WebUntisStandIn& operator=(const WebUntisStandIn&) = delete;

    quint16 port() const { return m_port; }
    // The origin the app's run-time override takes.
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // The JSON-RPC address; the query as given (already encoded).
    QUrl rpcUrl(const QString& encodedQuery) const
    {
        return QUrl(origin() + QStringLiteral("/WebUntis/jsonrpc.do?") + encodedQuery, QUrl::StrictMode);
    }

    void reset() const { adminOk("POST", QStringLiteral("/admin/reset")); }
    // The public listener's requests since the last reset.
    nlohmann::ordered_json requests() const { return adminOk("GET", QStringLiteral("/admin/requests")); }
    // A fault rule on a JSON-RPC method (empty: every request); gives its id.
    int fault(const QString& method, const nlohmann::ordered_json& action, int nth = 1, int times = 1) const
    {
        nlohmann::ordered_json match{{"nth", nth}, {"times", times}};
        if (!method.isEmpty()) {
            match["method"] = method.toStdString();
        }
        return adminOk("POST", QStringLiteral("/admin/faults"), {{"match", match}, {"action", action}})["id"]
            .get<int>();
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

}  // namespace sorvantik::test
