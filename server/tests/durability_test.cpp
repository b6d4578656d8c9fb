/*
 * The tests here check what a server keeps and how it answers when the ground gives way under it.
 * One kills the server while pushes are in flight, starts a second one on the same data directory
 * and pages through a pull to find each row whose push was answered with 200. The other runs the
 * server on a tiny tmpfs, which a shell script fills and frees when the test drops request files
 * into a control directory. Both talk to the server over HTTP.
 */
#include "server/tests/sync_fixture.h"

#include "tests/support/wait_until.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <set>

namespace sorvantik::server::test {
namespace {

using sorvantik::test::AccountServer;

// With no mutations the call only pulls. The kill test also takes this envelope as the base of a
// push and appends its rows to it.
Json emptyEnvelope(const Json& watermark, const Json& cursor = Json())
{
    return SyncFixture::envelope(kDevice, watermark, Json::array(), cursor);
}

HttpResult syncCall(const AccountServer& host, const QString& token, const Json& body)
{
    return sorvantik::test::httpRequest("POST", host.url(QStringLiteral("/sync/")),
                                        QByteArray::fromStdString(body.dump()),
                                        {{"Authorization", "Bearer " + token.toUtf8()}});
}

TEST(Durability, EveryAcknowledgedRowIsThereAfterAKillDuringPushes)
{
    // Declared outside the inner block so that the directory outlives the first server and the
    // second one starts on what it left behind.
    QTemporaryDir data;
    const QStringList keepData{QStringLiteral("--data-dir"), data.path()};
    // Filled from 200 answers alone. A row whose answer never came may or may not be stored, so
    // nothing is claimed about it.
    std::set<std::string> acknowledged;
    {
        AccountServer first(keepData);
        first.adminOk(
            "POST", QStringLiteral("/admin/accounts"),
            {{"email", kEmail.toStdString()}, {"salt", kSalt.toStdString()}, {"auth_key", kAuthKey.toStdString()}});
        const QString token = signInAt(first);
        const Json watermark = syncCall(first, token, emptyEnvelope(Json())).json()["watermark"];

        // Four pushes of 20 rows in flight at any time; killed after the 12th answer.
        QNetworkAccessManager manager;
        // Keeps a proxy configured on the machine out of the requests to the server under test.
        manager.setProxy(QNetworkProxy::NoProxy);
        int sent = 0;
        int answered = 0;
        // A std::function, because the lambda has to call itself from the reply handler.
        std::function<void()> push = [&] {
            Json body = emptyEnvelope(watermark);
            std::vector<std::string> ids;
            for (int row = 0; row < 20; ++row) {
                // Push number and row number make each id unique: the eighth row of the fourth
                // push is klasse-3-7.
                const QString id = QStringLiteral("klasse-%1-%2").arg(sent).arg(row);
                const Json record = recordOf(QStringLiteral("school_classes"), id);
                // The remainder keeps the clock's counter below 10000 however many pushes are
                // sent.
                body["mutations"].push_back(upsert("m-" + id.toStdString(), QStringLiteral("school_classes"), record,
                                                   stamped(record, hlc(1, kDevice, sent % 10000))));
                ids.push_back(id.toStdString());
            }
            ++sent;
            QNetworkRequest request(first.url(QStringLiteral("/sync/")));
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            QNetworkReply* reply = manager.post(request, QByteArray::fromStdString(body.dump()));
            // The pointer and the ids are captured by value, since both are locals of this call
            // and it has returned by the time the answer arrives.
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, ids] {
                reply->deleteLater();
                // A reply cut off by the kill carries no status, which reads as 0 and is not
                // counted. The second condition drops a 200 that arrives after the twelfth, so the
                // set stays at exactly 12 pushes.
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 || answered >= 12) {
                    return;
                }
                acknowledged.insert(ids.begin(), ids.end());
                // Killing from inside the handler leaves the other pushes unanswered at that
                // moment, which is the state the test is after.
                if (++answered == 12) {
                    first.kill();
                    return;
                }
                // Each counted answer starts one new push. A refused push starts none, so if all
                // four chains end early the wait below runs out.
                push();
            });
        };
        for (int i = 0; i < 4; ++i) {
            push();
        }
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return answered >= 12; }, 20000));
    }
    // Exactly 240 ids also shows that none of them was used twice.
    ASSERT_EQ(acknowledged.size(), 12u * 20u);

    AccountServer second(keepData);
    // The account is not created again, so this sign-in already needs it to have survived the
    // kill.
    const QString token = signInAt(second);
    std::set<std::string> stored;
    Json cursor;
    // Starts with a null watermark and a null cursor and follows next_cursor. A page without that
    // member counts as null and ends the loop.
    do {
        const Json page = syncCall(second, token, emptyEnvelope(Json(), cursor)).json();
        for (const Json& row : page["school_classes"]) {
            stored.insert(row["id"].get<std::string>());
        }
        cursor = page.value("next_cursor", Json());
    } while (!cursor.is_null());
    // Checked in one direction only: the server may have stored a push whose answer was lost, so
    // extra rows are fine.
    for (const std::string& id : acknowledged) {
        EXPECT_TRUE(stored.count(id)) << id;
    }
}

// The server on a small file system of its own (tmpfs in a mount namespace, so no privileges are
// needed), filled up and freed again on the test's word.
class FullDiskServer
{
public:
    // Starts the script and reads the ports from the first line of its output. If any step fails,
    // both ports stay 0 and running() returns false.
    FullDiskServer()
    {
        // The script's $1 is the mount point, $2 the control directory and $3 the server binary.
        // It polls every 50 ms; dd has no count, so it writes until the 8 MB are used up, and only
        // then does "filled" appear.
        const QString script = QStringLiteral(R"(
mount -t tmpfs -o size=8m tmpfs "$1" || exit 3
"$3" --port 0 --admin --data-dir "$1/data" &
server=$!
trap 'kill $server; wait $server; exit $?' TERM
while :; do
  if [ -e "$2/fill" ]; then rm "$2/fill"; dd if=/dev/zero of="$1/filler" bs=4096 2>/dev/null; touch "$2/filled"; fi
  if [ -e "$2/free" ]; then rm "$2/free" "$1/filler"; touch "$2/freed"; fi
  kill -0 $server 2>/dev/null || exit 1
  sleep 0.05
done
)");
        // The mount is visible only inside the new namespace, so the test cannot reach it and
        // needs the separate control directory, which also stays writable while the tmpfs is full.
        m_process.setProgram(QStringLiteral("unshare"));
        // The "sh" after the script becomes $0, which makes the mount path $1.
        m_process.setArguments({QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                QStringLiteral("sh"), m_mount.path(), m_control.path(),
                                QStringLiteral(SORVANTIK_SERVER_BINARY)});
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            return;
        }
        // Also ends when the script exits without printing a line, as it does when the mount
        // fails.
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
        }
        const Json ports = Json::parse(m_process.readLine().toStdString(), nullptr, false);
        if (ports.is_object()) {
            m_port = ports.value("port", quint16(0));
            m_adminPort = ports.value("admin_port", quint16(0));
        }
    }

    ~FullDiskServer()
    {
        // SIGTERM runs the script's trap, which stops the server and waits for it.
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool running() const { return m_port != 0; }
    QUrl url(const QString& path, bool admin = false) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(admin ? m_adminPort : m_port).arg(path));
    }
    // Runs the control step ("fill" or "free") and waits for it.
    bool step(const QString& name)
    {
        // Creating the file is the request, and the script deletes it on pickup. The answering
        // file stays, so each step can be waited for once per object.
        QFile(m_control.filePath(name)).open(QIODevice::WriteOnly);
        const QString done =
            m_control.filePath(name == QLatin1String("fill") ? QStringLiteral("filled") : QStringLiteral("freed"));
        return sorvantik::test::waitUntil([&] { return QFile::exists(done); }, 10000);
    }
    QString errors()
    {
        // Reading empties the process's buffer, so the text is collected here and each call
        // returns everything since the start.
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }

private:
    QTemporaryDir m_mount;
    QTemporaryDir m_control;
    QProcess m_process;
    QString m_errors;
    quint16 m_port = 0;
    quint16 m_adminPort = 0;
};

// A full disk refuses a sign-in (it writes a session) with 503 storage_full, logged once; reads
// go on; once there is room again, sign-ins work.
TEST(Durability, AFullDiskRefusesSignInWith503StorageFullLoggedOnceAndReadsGoOn)
{
    if (!qEnvironmentVariable("SORVANTIK_TEST_DATABASE").isEmpty()) {
        GTEST_SKIP() << "the disk under PostgreSQL is PostgreSQL's";
    }
    FullDiskServer server;
    if (!server.running()) {
        GTEST_SKIP() << "no file system of its own here (unshare -rm and a tmpfs mount): "
                     << server.errors().toStdString();
    }
    ASSERT_EQ(sorvantik::test::httpRequest("POST", server.url(QStringLiteral("/admin/accounts"), true),
                                           QByteArray::fromStdString(Json{{"email", kEmail.toStdString()},
                                                                          {"salt", kSalt.toStdString()},
                                                                          {"auth_key", kAuthKey.toStdString()}}
                                                                         .dump()))
                  .status,
              200);
    // Percent-encoding keeps characters such as + and = in the values from being read as form
    // syntax.
    const QByteArray form = "username=" + QUrl::toPercentEncoding(kEmail)
                            + "&password=" + QUrl::toPercentEncoding(kAuthKey) + "&client_id=geraet-1&device_label=x";
    const auto signIn = [&] {
        return sorvantik::test::httpRequest("POST", server.url(QStringLiteral("/auth/login")), form,
                                            {{"Content-Type", "application/x-www-form-urlencoded"}});
    };
    const HttpResult first = signIn();
    ASSERT_EQ(first.status, 200);
    // Taken while there is still room, because the read below needs a session and no new one can
    // be written on the full disk.
    const QByteArray bearer = "Bearer " + QByteArray::fromStdString(first.json()["access_token"]);

    ASSERT_TRUE(server.step(QStringLiteral("fill")));
    // Several refusals in a row are needed to show that the log line is not written for each of
    // them.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const HttpResult refused = signIn();
        EXPECT_EQ(refused.status, 503) << refused.body.toStdString();
        EXPECT_EQ(refused.json().value("detail", std::string()), "storage_full");
        EXPECT_FALSE(refused.header("Retry-After").isEmpty());
    }
    EXPECT_EQ(
        sorvantik::test::httpRequest("GET", server.url(QStringLiteral("/auth/status")), {}, {{"Authorization", bearer}})
            .status,
        200);
    EXPECT_EQ(server.errors().count(QStringLiteral("Speicher der Server-Datenbank voll")), 1)
        << server.errors().toStdString();
    // The refusal must not be logged as an internal error as well.
    EXPECT_FALSE(server.errors().contains(QStringLiteral("interner Fehler")));

    // The same process has to recover, without a restart.
    ASSERT_TRUE(server.step(QStringLiteral("free")));
    EXPECT_EQ(signIn().status, 200);
}

}  // namespace
}  // namespace sorvantik::server::test
