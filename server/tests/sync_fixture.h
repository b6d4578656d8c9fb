/*
 * Builds the JSON that sync tests send and offers a fixture with one account and two signed-in
 * devices. Records are derived from the wire schema, stamped with clocks and wrapped as mutations;
 * the fixture puts these into envelopes and posts them with a device's token. Other helpers go
 * through the admin hooks of the same account to write, read and count without a device request.
 * SetUp has to run first, because the paths and tokens come from the account it creates.
 */
#pragma once

#include "server/sync/wire_schema.h"
#include "server/tests/server_fixture.h"

#include <QMap>

namespace sorvantik::server::test {

inline const QString kDevice = QStringLiteral("geraet-1");
inline const QString kOther = QStringLiteral("geraet-2");

// "2026-03-01T08:00:<second>.000000Z_<counter>_<node>"
inline std::string hlc(int second, const QString& node = QStringLiteral("geraet-2"), int counter = 0)
{
    // Zero padding keeps the text order equal to the time order, for seconds 0 to 59 and counters
    // up to 9999: hlc(5) gives 2026-03-01T08:00:05.000000Z_0000_geraet-2.
    return QStringLiteral("2026-03-01T08:00:%1.000000Z_%2_%3")
        .arg(second, 2, 10, QLatin1Char('0'))
        .arg(counter, 4, 10, QLatin1Char('0'))
        .arg(node)
        .toStdString();
}

// A complete record of the table made from its declaration: every member of its kind, the key
// and the given parents set.
inline Json recordOf(const QString& tableName, const QString& id, const QMap<QString, QString>& parents = {},
                     const std::string& marker = "a")
{
    // The table must be one the schema knows, as the pointer is followed without a check.
    const WireTable* table = wireTable(tableName);
    Json record = Json::object();
    // The order of the branches matters: a given parent wins over null in a nullable column, and
    // the key wins over both.
    for (const WireColumn& column : table->columns) {
        const std::string name = column.name.toStdString();
        if (column.name == table->contract.primaryKey) {
            record[name] = id.toStdString();
        } else if (parents.contains(column.name)) {
            record[name] = parents[column.name].toStdString();
        } else if (column.name == QLatin1String("updated_at")) {
            record[name] = "2026-03-01T08:00:00.000Z";
        } else if (column.nullable) {
            record[name] = nullptr;
        } else if (column.kind == WireKind::integer) {
            record[name] = 1;
        } else if (column.kind == WireKind::boolean) {
            record[name] = false;
        } else {
            record[name] = marker;
        }
    }
    // A grade is for an assessment or of a day.
    if (tableName == QLatin1String("grades") && !parents.contains(QStringLiteral("assessment_id"))) {
        // Set when no assessment is given, replacing whatever the loop chose for the date.
        record["date"] = "2026-03-01";
    }
    return record;
}

// Every non-meta member of the record stamped with one clock.
inline Json stamped(const Json& record, const std::string& clock)
{
    Json fields = Json::object();
    for (const auto& [column, value] : record.items()) {
        // Members holding null get a clock too; the meta columns alone are left out.
        if (!isMetaColumn(QString::fromStdString(column))) {
            fields[column] = clock;
        }
    }
    return fields;
}

inline Json upsert(const std::string& mutationId, const QString& table, const Json& record, const Json& fields)
{
    const WireTable* wire = wireTable(table);
    // A payload that is no object, an unknown table or a key that is no text falls back to the
    // record id k1, so tests can build faulty mutations without an exception here.
    const Json key =
        wire && record.is_object() ? record.value(wire->contract.primaryKey.toStdString(), Json()) : Json();
    const Json recordId = key.is_string() ? key : Json("k1");
    return {{"id", mutationId},      {"table_name", table.toStdString()},
            {"record_id", recordId}, {"operation_type", "UPSERT"},
            {"payload", record},     {"fields", fields},
            {"base", Json::object()}};
}

// Carries one clock for the whole record, where an upsert has a clock per field and a payload.
inline Json deletion(const std::string& mutationId, const QString& table, const QString& id, const std::string& clock)
{
    return {{"id", mutationId},
            {"table_name", table.toStdString()},
            {"record_id", id.toStdString()},
            {"operation_type", "DELETE"},
            {"clock", clock},
            {"base", Json::object()}};
}

// Signs the device in at a server the test started itself (not the suite's); its access token.
inline QString signInAt(const sorvantik::test::AccountServer& host, const QString& clientId = kDevice)
{
    // Email and key are percent-encoded because a plus or ampersand would change the form's
    // meaning. The client id goes in as it is, so it must consist of characters a form leaves
    // alone.
    const QByteArray form = "username=" + QUrl::toPercentEncoding(kEmail)
                            + "&password=" + QUrl::toPercentEncoding(kAuthKey) + "&client_id=" + clientId.toUtf8()
                            + "&device_label=Linux";
    const HttpResult login = sorvantik::test::httpRequest("POST", host.url(QStringLiteral("/auth/login")), form,
                                                          {{"Content-Type", "application/x-www-form-urlencoded"}});
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(login.status, 200) << login.body.toStdString();
    return QString::fromStdString(login.json().value("access_token", std::string()));
}

// One account with two signed-in devices.
class SyncFixture : public ServerFixture
{
public:
    void SetUp() override
    {
        ServerFixture::SetUp();
        m_account = addAccount();
        m_token = token(kDevice);
        m_otherToken = token(kOther);
    }

    const QString& account() const { return m_account; }
    // Any name other than kDevice yields the token of geraet-2.
    const QString& accessOf(const QString& device) const { return device == kDevice ? m_token : m_otherToken; }

    // A null watermark asks for a full pull, and a null cursor for the first page.
    static Json envelope(const QString& device, const Json& watermark, const Json& mutations = Json::array(),
                         const Json& cursor = Json())
    {
        return {{"client_id", device.toStdString()},
                {"watermark", watermark},
                {"cursor", cursor},
                {"mutations", mutations},
                {"format_version", 8},
                {"schema_version", "17"},
                {"app_version", "1.0.0"}};
    }

    // The device chooses just the token; the client id is whatever the body says. Both must name
    // the same device or the server answers 403.
    HttpResult post(const Json& body, const QString& device = kDevice) const
    {
        return call("POST", QStringLiteral("/sync/"), accessOf(device), body);
    }

    // A normal exchange that must answer 200; its answer.
    Json exchange(const Json& body, const QString& device = kDevice) const
    {
        // A wrong status marks the test as failed but does not stop it.
        const HttpResult result = post(body, device);
        EXPECT_EQ(result.status, 200) << result.body.toStdString();
        return result.json();
    }

    // The device's current watermark after a full pull of every page.
    Json pulledWatermark(const QString& device = kDevice) const
    {
        Json cursor;
        Json answer;
        do {
            answer = exchange(envelope(device, Json(), Json::array(), cursor), device);
            cursor = answer.value("next_cursor", Json());
        } while (!cursor.is_null());
        // The last page's watermark covers the whole pull; those of earlier pages reach only as
        // far as their rows.
        return answer["watermark"];
    }

    // The hook may include a query, as stored() does with the table name.
    QString syncPath(const QString& hook) const
    {
        return QStringLiteral("/admin/accounts/%1/sync/%2").arg(m_account, hook);
    }

    // A write of the other device through the harness.
    qint64 deviceWrite(const Json& spec) const
    {
        // Works on a copy so that the node can be filled in. The default is the node hlc() also
        // uses, which keeps clock and writer in agreement.
        Json body = spec;
        if (!body.contains("node")) {
            body["node"] = kOther.toStdString();
        }
        return server().adminOk("POST", syncPath(QStringLiteral("records")), body)["seq"].get<qint64>();
    }

    // The stored record, or null.
    Json stored(const QString& table, const QString& id) const
    {
        for (const Json& record : server().adminOk("GET", syncPath(QStringLiteral("records?table=")) + table)) {
            if (record["record_id"] == id.toStdString()) {
                return record;
            }
        }
        return Json();
    }

    // Asks the server on each call, so a test has to keep the result to compare before and after.
    Json counters() const { return server().adminOk("GET", syncPath(QStringLiteral("counters"))); }

private:
    QString m_account;
    QString m_token;
    QString m_otherToken;
};

}  // namespace sorvantik::server::test
