#include "server/tests/sync_fixture.h"

#include "tests/support/wait_until.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <set>

namespace sorvantik::server::test {
namespace {

using sorvantik::test::AccountServer;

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
    QTemporaryDir data;
    const QStringList keepData{QStringLiteral("--data-dir"), data.path()};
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
        manager.setProxy(QNetworkProxy::NoProxy);
        int sent = 0;
        int answered = 0;
        std::function<void()> push = [&] {
            Json body = emptyEnvelope(watermark);
            std::vector<std::string> ids;
            for (int row = 0; row < 20; ++row) {
                const QString id = QStringLiteral("klasse-%1-%2").arg(sent).arg(row);
                const Json record = recordOf(QStringLiteral("school_classes"), id);
                body["mutations"].push_back(upsert("m-" + id.toStdString(), QStringLiteral("school_classes"), record,
                                                   stamped(record, hlc(1, kDevice, sent % 10000))));
                ids.push_back(id.toStdString());
            }
            ++sent;
            QNetworkRequest request(first.url(QStringLiteral("/sync/")));
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            QNetworkReply* reply = manager.post(request, QByteArray::fromStdString(body.dump()));
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, ids] {
                reply->deleteLater();
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 || answered >= 12) {
                    return;
                }
                acknowledged.insert(ids.begin(), ids.end());
                if (++answered == 12) {
                    first.kill();
                    return;
                }
                push();
            });
        };
        for (int i = 0; i < 4; ++i) {
            push();
        }
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return answered >= 12; }, 20000));
    }
    ASSERT_EQ(acknowledged.size(), 12u * 20u);

    AccountServer second(keepData);
    const QString token = signInAt(second);
    std::set<std::string> stored;
    Json cursor;
    do {
        const Json page = syncCall(second, token, emptyEnvelope(Json(), cursor)).json();
        for (const Json& row : page["school_classes"]) {
            stored.insert(row["id"].get<std::string>());
        }
        cursor = page.value("next_cursor", Json());
    } while (!cursor.is_null());
    for (const std::string& id : acknowledged) {
        EXPECT_TRUE(stored.count(id)) << id;
    }
}

}  // namespace
}  // namespace sorvantik::server::test
