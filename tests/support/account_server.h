#pragma once

#include <QByteArray>
#include <QCryptographicHash>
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
        : m_databaseArguments(databaseArguments(extraArguments))
    {
        const auto ports =
            startPortPrinter(m_process, QStringLiteral(SORVANTIK_SERVER_BINARY),
                             QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--admin"),
                                         QStringLiteral("--data-dir"), m_dir.path()}
                                 + m_databaseArguments + extraArguments);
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

    // Asks the program to end (SIGTERM) and gives its exit code; none when it crashed or did not end.
    std::optional<int> stop()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return std::nullopt;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? std::optional<int>(m_process.exitCode()) : std::nullopt;
    }

    // What the program wrote to stderr so far.
    QString errors()
    {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }

    QString dataDir() const { return m_dir.path(); }
    qint64 pid() const { return m_process.processId(); }
    // The PostgreSQL database of the server ("postgresql://…"); empty for server.sqlite in the data folder.
    QString database() const { return m_databaseArguments.isEmpty() ? QString() : m_databaseArguments.last(); }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    QUrl url(const QString& path) const { return QUrl(baseUrl().toString() + path); }

    // A fault rule on the public listener; gives its id.
    int fault(const nlohmann::ordered_json& match, const nlohmann::ordered_json& action) const
    {
        return adminOk("POST", QStringLiteral("/admin/faults"), {{"match", match}, {"action", action}})["id"]
            .get<int>();
    }

    // The test command's second run of the server suite names a PostgreSQL cluster of its own
    // (SORVANTIK_TEST_DATABASE, an address without the database, and SORVANTIK_TEST_PSQL): each
    // data folder then gets a database of its own there, so a restart on a kept folder finds its data.
    QStringList databaseArguments(const QStringList& extraArguments) const
    {
        const QString cluster = qEnvironmentVariable("SORVANTIK_TEST_DATABASE");
        if (cluster.isEmpty()) {
            return {};
        }
        const qsizetype given = extraArguments.lastIndexOf(QStringLiteral("--data-dir"));
        const QString dataDir =
            given >= 0 && given + 1 < extraArguments.size() ? extraArguments[given + 1] : m_dir.path();
        const QString name = QStringLiteral("t")
                             + QString::fromLatin1(
                                 QCryptographicHash::hash(dataDir.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
        QProcess psql;
        // Fails harmlessly when a restart finds the database made.
        psql.start(qEnvironmentVariable("SORVANTIK_TEST_PSQL"),
                   {QStringLiteral("-qX"), cluster + QStringLiteral("postgres"), QStringLiteral("-c"),
                    QStringLiteral("CREATE DATABASE ") + name});
        psql.waitForFinished(30000);
        return {QStringLiteral("--database"), cluster + name};
    }

private:
    QTemporaryDir m_dir;
    QStringList m_databaseArguments;
    QProcess m_process;
    QString m_errors;
    quint16 m_port = 0;
};
#endif

}  // namespace sorvantik::test
