#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace sorvantik::test {

// The answer of a blocking test request.
struct HttpResult
{
    int status = 0;  // 0: no answer (connection closed, time-out)
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    nlohmann::ordered_json json() const
    {
        return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    }
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

// One request on loopback, waited for in a local loop: a fresh manager, no proxy.
inline HttpResult httpRequest(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                              const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 20000)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type")) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished()) {
        loop.exec();
    }
    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return result;
}

// Starts a loopback server program that prints {"port":…,"admin_port":…} as its first line, and
// gives that line.
inline nlohmann::ordered_json startPortPrinter(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(10000)) {
        throw std::runtime_error(program.toStdString() + " did not start");
    }
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(20000)) {
            throw std::runtime_error(program.toStdString()
                                     + " printed no ports: " + process.readAllStandardError().toStdString());
        }
    }
    return nlohmann::ordered_json::parse(process.readLine().toStdString());
}

// The admin listener on 127.0.0.1 of a server program the test started.
class AdminListener
{
public:
    // A request to the admin listener; a JSON body is sent as given.
    HttpResult admin(const QByteArray& method, const QString& path,
                     const nlohmann::ordered_json& body = nlohmann::ordered_json()) const
    {
        const QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(m_adminPort).arg(path));
        return httpRequest(method, url, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    }

    // An admin call that must answer 200; its JSON answer.
    nlohmann::ordered_json adminOk(const QByteArray& method, const QString& path,
                                   const nlohmann::ordered_json& body = nlohmann::ordered_json()) const
    {
        const HttpResult result = admin(method, path, body);
        if (result.status != 200) {
            throw std::runtime_error("admin " + path.toStdString() + " answered " + std::to_string(result.status) + ": "
                                     + result.body.toStdString());
        }
        return result.json();
    }

protected:
    quint16 m_adminPort = 0;
};

inline void stopProcess(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

#ifdef SORVANTIK_SERVER_BINARY
// The built sorvantik-server, started on an ephemeral port with its admin listener and a
// private data folder, and stopped with this object.
class AccountServer : public AdminListener
{
public:
    explicit AccountServer(const QStringList& extraArguments = {})
    {
        const auto ports =
            startPortPrinter(m_process, QStringLiteral(SORVANTIK_SERVER_BINARY),
                             QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--admin"),
                                         QStringLiteral("--data-dir"), m_dir.path()}
                                 + extraArguments);
        m_port = ports["port"].get<quint16>();
        m_adminPort = ports["admin_port"].get<quint16>();
    }

    ~AccountServer() { stopProcess(m_process); }

    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    // Ends the program at once (SIGKILL): nothing of it runs on the way out.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString dataDir() const { return m_dir.path(); }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    QUrl url(const QString& path) const { return QUrl(baseUrl().toString() + path); }

    // A fault rule on the public listener; gives its id.
    int fault(const nlohmann::ordered_json& match, const nlohmann::ordered_json& action) const
    {
        return adminOk("POST", QStringLiteral("/admin/faults"), {{"match", match}, {"action", action}})["id"]
            .get<int>();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
#endif

}  // namespace sorvantik::test
