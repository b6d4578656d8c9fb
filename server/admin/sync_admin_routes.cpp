/*
 * Lets the harness act on an account's synchronised data and on the open signal channels. Routes
 * below an account first resolve it through accountOf(), then read the body or query, and pass the
 * work to SyncService or read the tables in ServerState directly. The /admin/ws routes have no
 * account in their path: they name their receivers in the body and go to the service's hub, and
 * those that act on channels answer with a count. Input that fails a check here ends as an
 * HttpFailure, before the service is called.
 */
#include "server/admin/sync_admin_routes.h"

#include "server/http/http_failure.h"

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// The shared answer of the four channel actions, built from the number the hub returns.
Json count(int reached)
{
    return {{"count", reached}};
}

// Returns a reference into the body, so the caller must keep that body in a local variable for as
// long as it uses the target. A string or an integer passes; a missing key, null, a boolean or a
// fraction gives 400.
const Json& targetOf(const Json& body)
{
    const auto it = body.find("target");
    if (it == body.end() || !(it->is_string() || it->is_number_integer())) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    return *it;
}

}  // namespace

SyncAdminRoutes::SyncAdminRoutes(ServerState& state, SyncService& sync)
    : m_state(state)
    , m_sync(sync)
{
}

void SyncAdminRoutes::install(Router& router)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    // The {} part of the path arrives as the first entry of params, which is where accountOf()
    // looks for it.
    const QString base = QStringLiteral("/admin/accounts/{}/sync/");
    // Records and conflicts each use one path twice; the method alone decides between reading and
    // writing.
    router.add(post, base + QStringLiteral("records"), bound(this, &SyncAdminRoutes::writeRecord));
    router.add(get, base + QStringLiteral("records"), bound(this, &SyncAdminRoutes::records));
    router.add(post, base + QStringLiteral("raw"), bound(this, &SyncAdminRoutes::writeRaw));
    router.add(get, base + QStringLiteral("conflicts"), bound(this, &SyncAdminRoutes::conflicts));
    router.add(post, base + QStringLiteral("conflicts"), bound(this, &SyncAdminRoutes::addConflicts));
    router.add(get, base + QStringLiteral("counters"), bound(this, &SyncAdminRoutes::counters));
    router.add(post, base + QStringLiteral("reject"), bound(this, &SyncAdminRoutes::reject));
    router.add(post, base + QStringLiteral("snapshot"), bound(this, &SyncAdminRoutes::snapshot));
    router.add(post, base + QStringLiteral("restore"), bound(this, &SyncAdminRoutes::restore));
    router.add(post, base + QStringLiteral("epoch"), bound(this, &SyncAdminRoutes::epoch));
    router.add(post, base + QStringLiteral("horizon"), bound(this, &SyncAdminRoutes::horizon));
    router.add(get, QStringLiteral("/admin/ws"), bound(this, &SyncAdminRoutes::channels));
    router.add(post, QStringLiteral("/admin/ws/signal"), bound(this, &SyncAdminRoutes::signalChannels));
    router.add(post, QStringLiteral("/admin/ws/send"), bound(this, &SyncAdminRoutes::sendToChannels));
    router.add(post, QStringLiteral("/admin/ws/close"), bound(this, &SyncAdminRoutes::closeChannels));
    router.add(post, QStringLiteral("/admin/ws/mute"), bound(this, &SyncAdminRoutes::muteChannels));
}

// Called at the start of the account handlers, so an unknown id gives 404 before anything is
// written. QStringList::value() yields an empty string for a missing entry instead of reading out
// of range.
QString SyncAdminRoutes::accountOf(const QStringList& params) const
{
    if (!m_state.accounts.byId(params.value(0))) {
        throw HttpFailure(404, QStringLiteral("unknown_account"));
    }
    return params.value(0);
}

QCoro::Task<HttpResponse> SyncAdminRoutes::writeRecord(HttpRequest request, QStringList params)
{
    const QString account = accountOf(params);
    // The sequence number that the service gives for the write goes back to the harness.
    co_return HttpResponse::json(200, {{"seq", m_sync.writeAsDevice(account, request.jsonObject())}});
}

QCoro::Task<HttpResponse> SyncAdminRoutes::records(HttpRequest request, QStringList params)
{
    const QString account = accountOf(params);
    const QString table = request.query.queryItemValue(QStringLiteral("table"));
    const QString deleted = request.query.queryItemValue(QStringLiteral("deleted"));
    // Three cases: a missing or empty "deleted" leaves this unset, "true" or "1" asks for deleted
    // records, and other text such as "0" or "TRUE" asks for live ones.
    std::optional<bool> state;
    if (!deleted.isEmpty()) {
        state = deleted == QLatin1String("true") || deleted == QLatin1String("1");
    }
    Json records = Json::array();
    // An empty table name is turned into nullopt, so the query gets no table at all rather than
    // one with an empty name.
    for (const StoredRecord& record :
         m_state.sync.all(account, table.isEmpty() ? std::nullopt : std::optional<QString>(table), state)) {
        // "hlc" carries the clock of the deletion and is null for a live record, so the key is
        // present either way.
        records.push_back({{"table", record.table.toStdString()},
                           {"record_id", record.id.toStdString()},
                           {"row", record.row},
                           {"field_clocks", record.clocks},
                           {"deleted", record.deleted},
                           {"hlc", record.deleted ? Json(record.deletedHlc.toStdString()) : Json()},
                           {"seq", record.seq}});
    }
    co_return HttpResponse::json(200, records);
}

QCoro::Task<HttpResponse> SyncAdminRoutes::writeRaw(HttpRequest request, QStringList params)
{
    const QString account = accountOf(params);
    co_return HttpResponse::json(200, {{"seq", m_sync.writeRaw(account, request.jsonObject())}});
}

QCoro::Task<HttpResponse> SyncAdminRoutes::conflicts(HttpRequest request, QStringList params)
{
    const QString account = accountOf(params);
    const QString clientId = request.query.queryItemValue(QStringLiteral("client_id"));
    Json entries = Json::array();
    // As with the table above, an empty client_id is passed on as nullopt, not as a client with an
    // empty name.
    for (const Json& entry :
         m_state.sync.conflicts(account, clientId.isEmpty() ? std::nullopt : std::optional<QString>(clientId))) {
        entries.push_back(entry);
    }
    co_return HttpResponse::json(200, entries);
}

QCoro::Task<HttpResponse> SyncAdminRoutes::addConflicts(HttpRequest request, QStringList params)
{
    const QString account = accountOf(params);
    const Json body = request.jsonObject();
    // Absent entries are handed over as JSON null; no check of them is made at this level.
    m_sync.addInboxEntries(account, requiredText(body, "client_id"), body.value("entries", Json()));
    co_return HttpResponse::json(200, Json::object());
}

QCoro::Task<HttpResponse> SyncAdminRoutes::counters(HttpRequest, QStringList params)
{
    const QString account = accountOf(params);
    // Declared outside the lambda so that it outlives the transaction, in which the position has
    // to be taken because lockPosition() is called there. The device counts are read after that
    // transaction has ended.
    SyncPosition position;
    m_state.store.transaction([&] { position = m_state.sync.lockPosition(account); });
    co_return HttpResponse::json(200, {{"epoch", position.epoch.toStdString()},
                                       {"sync_seq", position.seq},
                                       {"horizon_seq", position.horizon},
                                       {"device_counts", m_state.sync.counts(account)}});
}

QCoro::Task<HttpResponse> SyncAdminRoutes::reject(HttpRequest request, QStringList params)
{
    m_sync.forcedRejects().add(accountOf(params), request.jsonObject());
    co_return HttpResponse::json(200, Json::object());
}

QCoro::Task<HttpResponse> SyncAdminRoutes::snapshot(HttpRequest, QStringList params)
{
    co_return HttpResponse::json(200, {{"id", m_sync.snapshot(accountOf(params))}});
}

QCoro::Task<HttpResponse> SyncAdminRoutes::restore(HttpRequest request, QStringList params)
{
    const QString account = accountOf(params);
    const Json body = request.jsonObject();
    // The null default makes a missing key fail the same test as a wrong type. The const
    // operator[] further down relies on this check, since nlohmann::json does not allow it on a
    // missing key.
    if (!body.value("snapshot_id", Json()).is_number_integer()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    // False from the service is reported as a snapshot unknown for this account.
    if (!m_sync.restore(account, body["snapshot_id"].get<qint64>())) {
        throw HttpFailure(404, QStringLiteral("unknown_snapshot"));
    }
    co_return HttpResponse::json(200, Json::object());
}

QCoro::Task<HttpResponse> SyncAdminRoutes::epoch(HttpRequest, QStringList params)
{
    // The body is ignored; the answer holds the epoch the service has just made.
    co_return HttpResponse::json(200, {{"epoch", m_sync.newEpoch(accountOf(params)).toStdString()}});
}

QCoro::Task<HttpResponse> SyncAdminRoutes::horizon(HttpRequest request, QStringList params)
{
    const QString account = accountOf(params);
    const Json body = request.jsonObject();
    // "seq" may be missing, in which case the service receives null. The answer is the horizon it
    // returns, which need not be the number sent.
    co_return HttpResponse::json(200, {{"horizon_seq", m_sync.purgeHorizon(account, body.value("seq", Json()))}});
}

QCoro::Task<HttpResponse> SyncAdminRoutes::channels(HttpRequest, QStringList)
{
    co_return HttpResponse::json(200, {{"connections", m_sync.hub().list()}});
}

QCoro::Task<HttpResponse> SyncAdminRoutes::signalChannels(HttpRequest request, QStringList)
{
    const Json body = request.jsonObject();
    const QString account = requiredText(body, "account");
    // Without client_id the signal is given no client. Once the key is present it has to pass
    // requiredText(), so a bad value is not silently treated as absent.
    const std::optional<QString> clientId =
        body.contains("client_id") ? std::optional<QString>(requiredText(body, "client_id")) : std::nullopt;
    co_return HttpResponse::json(200, count(m_sync.hub().signal(account, std::nullopt, clientId)));
}

QCoro::Task<HttpResponse> SyncAdminRoutes::sendToChannels(HttpRequest request, QStringList)
{
    const Json body = request.jsonObject();
    // Points into body above, which stays alive until the coroutine returns.
    const Json& target = targetOf(body);
    // Binary data wins: when both keys are present, "text" is neither checked nor sent. This
    // default form of fromBase64() skips characters outside the Base64 alphabet instead of
    // failing.
    if (body.contains("binary_b64")) {
        const QByteArray bytes =
            QByteArray::fromBase64(QByteArray::fromStdString(requiredText(body, "binary_b64").toStdString()));
        co_return HttpResponse::json(200, count(m_sync.hub().sendBinary(target, bytes)));
    }
    // Only the type is checked, so an empty string passes and is sent as an empty text.
    if (!body.value("text", Json()).is_string()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    co_return HttpResponse::json(
        200, count(m_sync.hub().sendText(target, QString::fromStdString(body["text"].get<std::string>()))));
}

QCoro::Task<HttpResponse> SyncAdminRoutes::closeChannels(HttpRequest request, QStringList)
{
    const Json body = request.jsonObject();
    const Json& target = targetOf(body);
    // 1000 is the WebSocket code for a normal closure. The type is tested first because
    // value("code", 1000) would throw on a string: {"code": 4001} closes with 4001, while {"code":
    // "4001"} or no code closes with 1000.
    const int code = body.value("code", Json(1000)).is_number_integer() ? body.value("code", 1000) : 1000;
    // Comparing JSON values cannot throw on a wrong type, and only a real true counts; 1 or "true"
    // means no abort.
    const bool abort = body.value("abort", Json(false)) == Json(true);
    co_return HttpResponse::json(200, count(m_sync.hub().close(target, code, abort)));
}

QCoro::Task<HttpResponse> SyncAdminRoutes::muteChannels(HttpRequest request, QStringList)
{
    const Json body = request.jsonObject();
    const Json& target = targetOf(body);
    // A body without "pong" passes false to setPong(); only the JSON value true passes true.
    const bool pong = body.value("pong", Json(false)) == Json(true);
    co_return HttpResponse::json(200, count(m_sync.hub().setPong(target, pong)));
}

}  // namespace sorvantik::server
