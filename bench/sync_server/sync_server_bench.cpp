// POST /sync/ with 500 new records per request against the account server on loopback.
#include "server/sync/wire_schema.h"
#include "tests/support/account_server.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sorvantik;
using Json = nlohmann::ordered_json;

// The login registers this device id. The sync bodies and the field clocks further down spell the
// same id out as literal text, so changing it here means changing those strings as well.
const QString kDevice = QStringLiteral("geraet-1");

// Creates the account through the admin route, then logs in with the same key and returns the
// access token for the Authorization header. The login body is form-encoded, so the closing = of
// the key is sent as %3D and the @ of the user name as %40.
QString signIn(const test::AccountServer& host)
{
    host.adminOk("POST", QStringLiteral("/admin/accounts"),
                 {{"email", "bench@schule.de"}, {"salt", "AAECAwQFBgcICQoLDA0ODw=="}, {"auth_key", "YmVuY2g="}});
    const QByteArray form =
        "username=bench%40schule.de&password=YmVuY2g%3D&client_id=" + kDevice.toUtf8() + "&device_label=Linux";
    const auto login = test::httpRequest("POST", host.url(QStringLiteral("/auth/login")), form,
                                         {{"Content-Type", "application/x-www-form-urlencoded"}});
    return QString::fromStdString(login.json()["access_token"].get<std::string>());
}

// A school class with every member of its declaration.
Json classRecord(const std::string& id)
{
    Json record = Json::object();
    // Walking the wire table gives a column added there a value here too. The order of the tests
    // matters: id and updated_at go by name, then nullable wins over the kind, so a nullable
    // integer column becomes null and not 1.
    for (const server::WireColumn& column : server::wireTable(QStringLiteral("school_classes"))->columns) {
        const std::string name = column.name.toStdString();
        if (name == "id") {
            record[name] = id;
        } else if (name == "updated_at") {
            record[name] = "2026-03-01T08:00:00.000Z";
        } else if (column.nullable) {
            record[name] = nullptr;
        } else if (column.kind == server::WireKind::integer) {
            record[name] = 1;
        } else if (column.kind == server::WireKind::boolean) {
            record[name] = false;
        } else {
            record[name] = "Y2lwaGVydGV4dC1ibG9jay0xMjM0NTY3ODkw";
        }
    }
    return record;
}

void BM_Push500(benchmark::State& state)
{
    test::AccountServer host;
    const QString token = signIn(host);
    const QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", "Bearer " + token.toUtf8()}};
    // A request without mutations fetches the first watermark; each later request sends the one
    // from the answer before it.
    auto answer = test::httpRequest("POST", host.url(QStringLiteral("/sync/")),
                                    R"({"client_id":"geraet-1","watermark":null,"cursor":null,"mutations":[],)"
                                    R"("format_version":8,"schema_version":"17","app_version":"1"})",
                                    headers)
                      .json();
    Json watermark = answer["watermark"];
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Json mutations = Json::array();
        for (int i = 0; i < 500; ++i) {
            // Round 3, record 17 becomes "3-17". No id repeats within the run, so each mutation
            // brings a new record instead of changing one already stored.
            const std::string id = std::to_string(round) + "-" + std::to_string(i);
            const Json record = classRecord(id);
            Json fields = Json::object();
            for (const auto& [column, value] : record.items()) {
                if (!server::isMetaColumn(QString::fromStdString(column))) {
                    fields[column] = "2026-03-01T08:00:00.000000Z_0001_geraet-1";
                }
            }
            // The empty base has to be Json::object(): a bare {} would turn into JSON null.
            mutations.push_back({{"id", id},
                                 {"table_name", "school_classes"},
                                 {"record_id", id},
                                 {"operation_type", "UPSERT"},
                                 {"payload", record},
                                 {"fields", fields},
                                 {"base", Json::object()}});
        }
        const Json body = {{"client_id", "geraet-1"}, {"watermark", watermark}, {"cursor", nullptr},
                           {"mutations", mutations},  {"format_version", 8},    {"schema_version", "17"},
                           {"app_version", "1"}};
        // Serialised while the clock is paused, so the timed part is the HTTP exchange and the
        // server's work, not the building of the body.
        const QByteArray bytes = QByteArray::fromStdString(body.dump());
        ++round;
        state.ResumeTiming();
        const auto result = test::httpRequest("POST", host.url(QStringLiteral("/sync/")), bytes, headers, 120000);
        if (result.status != 200) {
            state.SkipWithError("sync answered an error");
            break;
        }
        state.PauseTiming();
        const Json reply = result.json();
        watermark = reply["watermark"];
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
// The store grows by 500 classes per request, up to 10,000 after 20. A fixed count keeps that
// growth the same from run to run.
BENCHMARK(BM_Push500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
