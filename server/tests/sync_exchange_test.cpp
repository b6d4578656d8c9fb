/*
 * Drives the sync endpoint over real HTTP and checks what it answers and what it stores. A test
 * seeds state through the admin hooks or writes of the second device, takes a watermark, posts an
 * envelope, then compares the answer with the records, counters and conflicts the hooks report. A
 * watermark reads epoch:seq, so the order of writes before it is taken decides which rows a later
 * pull returns. Page size, body limit, clock and faults are server settings made by a test, and
 * they hold for the requests that follow them.
 */
#include "server/tests/sync_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

#include "tests/support/wait_until.h"

namespace sorvantik::server::test {
namespace {

using SyncExchangeTest = SyncFixture;

const QString kClasses = QStringLiteral("school_classes");

// Gives all non-meta columns the same clock, by default with kDevice as its node, while hlc()
// alone would name geraet-2. So classUpsert("m", "neu", 30) carries
// 2026-03-01T08:00:30.000000Z_0000_geraet-1 on each such field.
Json classUpsert(const std::string& mutationId, const QString& id, int second, const QString& node = kDevice)
{
    const Json record = recordOf(kClasses, id);
    return upsert(mutationId, kClasses, record, stamped(record, hlc(second, node)));
}

// Ids run from k0 to k(count-1), with the clock of second 10 and the other device as node. Calling
// it again with a larger count writes the same ids again and adds the new ones at the end.
void writeClasses(const SyncFixture& fixture, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("k%1").arg(i);
        fixture.deviceWrite({{"table", "school_classes"},
                             {"record_id", id.toStdString()},
                             {"op", "upsert"},
                             {"row", recordOf(kClasses, id)},
                             {"clock", hlc(10)}});
    }
}

TEST_F(SyncExchangeTest, WatermarksThatCannotContinueGet409ButNeverAReplayOrAFullPull)
{
    // Three writes and the delete further down bring sync_seq to 4. So seq 5 lies one beyond it,
    // and once the horizon is moved to 2, seq 1 is below it and seq 2 is exactly on it.
    writeClasses(*this, 3);
    const Json epoch = counters()["epoch"];
    const std::string current = epoch.get<std::string>();
    const struct
    {
        const char* name;
        std::string watermark;
        const char* detail;
    } cases[] = {
        {"unparsable", "kein-wasserzeichen", "sync_rebuild_required"},
        {"another epoch", "0123456789abcdef:1", "sync_restore_required"},
        {"beyond sync_seq", current + ":5", "sync_restore_required"},
        {"below the horizon", current + ":1", "sync_rebuild_required"},
    };
    // Must come before the loop: without the delete and the moved horizon, the last case would be
    // a watermark the server can still continue from.
    deviceWrite({{"table", "school_classes"}, {"record_id", "k0"}, {"op", "delete"}, {"clock", hlc(20)}});
    server().adminOk("POST", syncPath(QStringLiteral("horizon")), {{"seq", 2}});
    for (const auto& c : cases) {
        // The mutation is there so that the check after the loop can tell a refusal from a request
        // that was refused but still applied.
        const HttpResult result = post(envelope(kDevice, c.watermark, Json::array({classUpsert("m", "neu", 30)})));
        EXPECT_EQ(result.status, 409) << c.name;
        EXPECT_EQ(detailOf(result), c.detail) << c.name;
        Json replay = envelope(kDevice, c.watermark, Json::array());
        // With this flag the very watermark that was just refused is accepted, whatever the reason
        // for the refusal was.
        replay["restore_replay"] = true;
        EXPECT_EQ(post(replay).status, 200) << c.name;
    }
    EXPECT_TRUE(stored(kClasses, QStringLiteral("neu")).is_null()) << "a refused request applies nothing";
    // A null watermark asks for a full pull, and that is answered even when the cursor beside it
    // belongs to another epoch.
    EXPECT_EQ(post(envelope(kDevice, Json(), Json::array(), "0123456789abcdef:3")).status, 200);
    EXPECT_EQ(post(envelope(kDevice, current + ":2")).status, 200) << "at the horizon is fine";
}

// Pages carry the stored rows as text; whatever the harness stored goes out as its value would:
// without user_id, with the record's own clocks, and a text that is no JSON as no members.
TEST_F(SyncExchangeTest, APageCarriesEachStoredRowAsItsValueWithItsClocks)
{
    // Stored beside each row, not inside it. The clocks come back even for a row that has no
    // encrypted_name member, such as the empty one.
    const Json clocks = {{"encrypted_name", hlc(10)}};
    const struct
    {
        // Serves as record id and as the label in failure messages; the row's own id member is
        // separate and may be absent.
        const char* id;
        Json row;  // as the harness stores it: a value, or a text
        Json sent;
    } cases[] = {
        {"plain", {{"id", "plain"}, {"encrypted_name", "x"}}, {{"id", "plain"}, {"encrypted_name", "x"}}},
        {"empty", Json::object(), Json::object()},
        {"user", {{"id", "user"}, {"user_id", "u1"}, {"color_index", 2}}, {{"id", "user"}, {"color_index", 2}}},
        {"stale clocks", {{"id", "stale clocks"}, {"field_clocks", "alt"}}, {{"id", "stale clocks"}}},
        {"nested user",
         {{"id", "nested user"}, {"note", {{"user_id", "u"}}}},
         {{"id", "nested user"}, {"note", {{"user_id", "u"}}}}},
        {"json text", "{\"id\":\"json text\",\"seat\":\"\\\"\"}", {{"id", "json text"}, {"seat", "\""}}},
        {"broken text", "{kaputt", Json::object()},
        {"no object", Json::array({1, 2}), Json::object()},
    };
    // The raw hook stores the row as given, so texts and non-objects can be seeded that a normal
    // upsert would not produce.
    for (const auto& c : cases) {
        server().adminOk(
            "POST", syncPath(QStringLiteral("raw")),
            {{"table", "school_classes"}, {"record_id", c.id}, {"row_json", c.row}, {"clocks_json", clocks}});
    }
    // One exchange without following a cursor, so all eight rows have to fit on the first page.
    // The rows are matched to the cases by index, which relies on them coming back in the order
    // they were stored.
    const Json rows = exchange(envelope(kDevice, Json()))["school_classes"];
    ASSERT_EQ(rows.size(), std::size(cases)) << rows.dump();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Json expected = cases[i].sent;
        // Takes the place of anything the row itself held under this name: the case with "alt"
        // must come back with the record's clocks.
        expected["field_clocks"] = clocks;
        EXPECT_EQ(rows[i], expected) << cases[i].id;
    }
}

TEST_F(SyncExchangeTest, PagesOfTwoChainUpToTheEpochsSyncSeqAndEchoThePushersChange)
{
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"page_size", 2}});
    writeClasses(*this, 4);
    // Taken after the four writes, so it stands at seq 4 and the push below, at seq 5, is all that
    // is left to pull.
    const Json start = pulledWatermark();
    const std::string epoch = counters()["epoch"];

    Json cursor;
    QStringList seen;
    int pages = 0;
    Json answer;
    // The mutation goes out with the first page alone; later pages just pass the cursor on. The
    // limit of ten pages ends the loop should the cursors never run out.
    do {
        answer = exchange(
            envelope(kDevice, start, pages == 0 ? Json::array({classUpsert("m", "neu", 30)}) : Json::array(), cursor));
        ++pages;
        // Tables without changes are still present as empty arrays, so the number of members is
        // the same on each page, plus one when another page follows.
        EXPECT_EQ(answer.size(), answer.contains("next_cursor") ? 42u : 41u) << answer.dump();
        for (const WireTable& table : wireTables()) {
            EXPECT_TRUE(answer[table.contract.name.toStdString()].is_array());
            EXPECT_TRUE(answer["deleted_" + table.contract.name.toStdString()].is_array());
        }
        for (const Json& row : answer["school_classes"]) {
            seen.append(QString::fromStdString(row["id"].get<std::string>()));
            EXPECT_FALSE(row.contains("user_id"));
            // The pushed row must carry the pusher's clock of second 30, a row from writeClasses
            // the other device's clock of second 10.
            EXPECT_EQ(row["field_clocks"]["encrypted_name"], row["id"] == "neu" ? hlc(30, kDevice) : hlc(10));
        }
        cursor = answer.value("next_cursor", Json());
        if (!cursor.is_null()) {
            // On an unfinished page the watermark equals the cursor, so a client that stops here
            // can resume from what it has already received.
            EXPECT_EQ(answer["watermark"], cursor);
        }
    } while (!cursor.is_null() && pages < 10);
    EXPECT_EQ(seen, QStringList({"neu"})) << "the pull went on from the watermark, the echo included";

    // A full pull in pages of two: every record once, the last watermark is the epoch's sync_seq.
    cursor = Json();
    seen.clear();
    pages = 0;
    do {
        // The null watermark stays the same on each page; the cursor alone moves the pull forward.
        answer = exchange(envelope(kDevice, Json(), Json::array(), cursor));
        ++pages;
        for (const Json& row : answer["school_classes"]) {
            seen.append(QString::fromStdString(row["id"].get<std::string>()));
        }
        cursor = answer.value("next_cursor", Json());
    } while (!cursor.is_null() && pages < 10);
    // Five records in pages of two come as 2, 2 and 1.
    EXPECT_EQ(pages, 3);
    // A list rather than a set, so a repeated record or a different order fails as well. The
    // pushed record is last because it has the highest seq.
    EXPECT_EQ(seen, QStringList({"k0", "k1", "k2", "k3", "neu"}));
    EXPECT_EQ(answer["watermark"], epoch + ":5");
    EXPECT_EQ(counters()["sync_seq"], 5);
}

TEST_F(SyncExchangeTest, RefetchConflictsAndCounters)
{
    writeClasses(*this, 2);
    deviceWrite({{"table", "school_classes"}, {"record_id", "k1"}, {"op", "delete"}, {"clock", hlc(20)}});
    // Lies after both writes and the delete, so rows and tombstones in the next answer can come
    // from the refetch alone.
    const Json watermark = pulledWatermark();

    Json body = envelope(kDevice, watermark);
    // One id of each kind: k0 is live, k1 is deleted and the third was never stored. All three are
    // reported as refetched, but just the first two yield a row or a tombstone.
    body["refetch"] = {{"school_classes", {"k0", "k1", "unbekannt"}}};
    // The second event is one the server does not know; it must leave no trace in the counters and
    // must not make the request fail.
    body["debt_counts"] = Json::array({{{"event", "import_debt_imported"}, {"table", "students"}, {"amount", 2}},
                                       {{"event", "erfundenes_ereignis"}, {"table", "students"}, {"amount", 9}}});
    Json answer = exchange(body);
    EXPECT_EQ(answer["refetched"], Json({{"school_classes", {"k0", "k1", "unbekannt"}}}));
    ASSERT_EQ(answer["school_classes"].size(), 1u);
    EXPECT_EQ(answer["school_classes"][0]["id"], "k0");
    EXPECT_EQ(answer["deleted_school_classes"], Json::array({{{"id", "k1"}, {"hlc", hlc(20)}}}));
    body.erase("refetch");
    // Sends the same debt counts a second time. Amounts add up per device, event and table, hence
    // 2 + 2 = 4 below.
    exchange(body);
    EXPECT_EQ(
        counters()["device_counts"],
        Json::array(
            {{{"client_id", "geraet-1"}, {"event", "import_debt_imported"}, {"table", "students"}, {"amount", 4}}}));

    // The middle entry is a bare text. It has to pass through unchanged between two objects, which
    // come back with a seq added.
    server().adminOk(
        "POST", syncPath(QStringLiteral("conflicts")),
        {{"client_id", "geraet-1"}, {"entries", Json::array({{{"kind", "field"}}, "kaputt", {{"kind", "deleted"}}})}});
    // An entry for the other device, which must not show up among the three of geraet-1.
    server().adminOk("POST", syncPath(QStringLiteral("conflicts")),
                     {{"client_id", "geraet-2"}, {"entries", Json::array({{{"kind", "fremd"}}})}});
    answer = exchange(envelope(kDevice, watermark));
    ASSERT_EQ(answer["conflicts"].size(), 3u);
    EXPECT_EQ(answer["conflicts"][1], "kaputt");
    const qint64 first = answer["conflicts"][0]["seq"];
    const qint64 third = answer["conflicts"][2]["seq"];
    EXPECT_LT(first, third);
    Json acked = envelope(kDevice, watermark);
    // The ack works as a mark up to which entries are dropped, and it already shows in the answer
    // to the same request. Acking the first leaves two; acking the third also removes the text
    // entry, which has no seq member to name it by.
    acked["conflict_ack"] = first;
    answer = exchange(acked);
    ASSERT_EQ(answer["conflicts"].size(), 2u);
    acked["conflict_ack"] = third;
    EXPECT_TRUE(exchange(acked)["conflicts"].empty());
    // The acks of geraet-1 have not touched the other device's entry.
    EXPECT_EQ(exchange(envelope(kOther, watermark), kOther)["conflicts"].size(), 1u);
}

TEST_F(SyncExchangeTest, EnvelopeLimitsFormatAndTheFieldsOfEveryAnswer)
{
    const Json body = envelope(kDevice, Json());
    const QByteArray bytes = QByteArray::fromStdString(body.dump());
    // One byte less than the body is refused, exactly its size is accepted: the limit is
    // inclusive.
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"body_limit", bytes.size() - 1}});
    EXPECT_EQ(post(body).status, 413);
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"body_limit", bytes.size()}});
    EXPECT_EQ(post(body).status, 200);
    // Raised again before going on, since a body longer than this one, such as the replay below,
    // would otherwise get 413.
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"body_limit", 12000000}});

    Json old = body;
    old["format_version"] = 7;
    const HttpResult tooOld = post(old);
    EXPECT_EQ(tooOld.status, 426);
    EXPECT_EQ(detailOf(tooOld), "format_unsupported");
    // The body's watermark and cursor are null and that is accepted; leaving the member out is
    // what makes the envelope bad.
    for (const char* key : {"client_id", "watermark", "cursor", "mutations", "format_version", "app_version"}) {
        Json missing = body;
        missing.erase(key);
        const HttpResult result = post(missing);
        EXPECT_EQ(result.status, 400) << key;
        EXPECT_EQ(detailOf(result), "bad_envelope") << key;
    }
    // The body names geraet-2 while post() sends the token of geraet-1.
    EXPECT_EQ(post(envelope(kOther, Json())).status, 403) << "a device syncs as itself";
    EXPECT_EQ(call("POST", QStringLiteral("/sync/"), QString(), body).status, 401);

    // Fixing the clock makes the timestamp comparable. It is set with milliseconds and comes back
    // with six decimals.
    server().adminOk("POST", QStringLiteral("/admin/clock"), {{"fixed", "2026-03-01T08:00:00.500Z"}});
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"app_version", "2.0.0"}, {"min_app_version", "1.0.0"}});
    Json answer = exchange(body);
    EXPECT_EQ(answer["server_timestamp"], "2026-03-01T08:00:00.500000Z");
    EXPECT_EQ(answer["epoch"], counters()["epoch"]);
    EXPECT_EQ(answer["format_version"], 8);
    EXPECT_EQ(answer["schema_version"], "17");
    EXPECT_EQ(answer["app_version"], "2.0.0");
    EXPECT_EQ(answer["min_app_version"], "1.0.0");
    EXPECT_FALSE(answer.contains("latest_app_version"));
    Json replay = envelope(kDevice, answer["watermark"]);
    replay["restore_replay"] = true;
    const Json replayed = exchange(replay);
    EXPECT_TRUE(replayed.contains("server_timestamp") && replayed.contains("epoch"));

    server().adminOk("POST", QStringLiteral("/admin/config"), {{"send_epoch", false}});
    answer = exchange(body);
    EXPECT_FALSE(answer.contains("epoch"));
    EXPECT_TRUE(answer.contains("server_timestamp"));
}

TEST_F(SyncExchangeTest, ALostAnswerAndTheSameRequestAgainChangeNothingButTheEcho)
{
    writeClasses(*this, 1);
    const Json watermark = pulledWatermark();
    // The first mutation creates a record. The second writes k0 with second 5, older than the
    // stored second 10, and so accounts for the single conflict expected below.
    const Json mutations = Json::array({classUpsert("m1", "neu", 30), classUpsert("m2", "k0", 5)});
    // Always: the HTTP client sends a request again once when its connection closes unanswered.
    server().fault({{"path", "/sync/"}, {"times", -1}}, {{"drop_after_commit", true}});
    // Status 0 means no HTTP answer arrived, although the server had already committed the
    // mutations.
    EXPECT_EQ(post(envelope(kDevice, watermark, mutations)).status, 0);
    // The fault has no end of its own, so it must be removed before the request can be repeated
    // with an answer.
    server().adminOk("DELETE", QStringLiteral("/admin/faults"));
    const Json before = server().adminOk("GET", syncPath(QStringLiteral("records")));
    const Json countersBefore = counters();
    const Json conflictsBefore = server().adminOk("GET", syncPath(QStringLiteral("conflicts")));
    ASSERT_EQ(conflictsBefore.size(), 1u);

    // Same watermark and same mutation ids as before, as from a client that cannot know whether
    // its push arrived.
    const Json answer = exchange(envelope(kDevice, watermark, mutations));
    EXPECT_EQ(server().adminOk("GET", syncPath(QStringLiteral("records"))), before);
    EXPECT_EQ(counters(), countersBefore);
    EXPECT_EQ(server().adminOk("GET", syncPath(QStringLiteral("conflicts"))), conflictsBefore);
    EXPECT_EQ(answer["school_classes"].size(), 2u) << "the first attempt's changes are echoed";
    EXPECT_EQ(answer["conflicts"].size(), 1u);
}

TEST_F(SyncExchangeTest, TwoPushersNeverShareASeqAndAPullerLoopingMeanwhileSkipsNone)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    // Returns without waiting for the answer, which lets pushes of both devices overlap; the
    // fixture's post() handles one request at a time.
    const auto send = [&](const QString& device, const Json& body) {
        QNetworkRequest request(server().url(QStringLiteral("/sync/")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + accessOf(device).toUtf8());
        return manager.post(request, QByteArray::fromStdString(body.dump()));
    };
    const Json start = pulledWatermark();
    QList<QNetworkReply*> pushes;
    for (int round = 0; round < 5; ++round) {
        for (const QString& device : {kDevice, kOther}) {
            Json mutations = Json::array();
            for (int i = 0; i < 20; ++i) {
                // Device, round and index make the id unique: 5 rounds of 2 devices with 20
                // mutations give the 200 records counted at the end.
                const std::string id = QStringLiteral("%1-%2-%3").arg(device).arg(round).arg(i).toStdString();
                mutations.push_back(classUpsert(id, QString::fromStdString(id), 10, device));
            }
            pushes.append(send(device, envelope(device, start, mutations)));
        }
    }
    // The puller follows its own watermark while the pushes land.
    QSet<QString> pulled;
    Json watermark = start;
    // Starts without a cursor and keeps the last page's watermark for the next call, so each pull
    // goes on where the previous one ended.
    const auto pullOnce = [&] {
        Json cursor;
        do {
            const Json answer = exchange(envelope(kDevice, watermark, Json::array(), cursor));
            for (const Json& row : answer["school_classes"]) {
                pulled.insert(QString::fromStdString(row["id"].get<std::string>()));
            }
            cursor = answer.value("next_cursor", Json());
            watermark = answer["watermark"];
        } while (!cursor.is_null());
    };
    // Small pages make a pull span several requests, so pushes can land between two pages of it.
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"page_size", 7}});
    while (!std::all_of(pushes.begin(), pushes.end(), [](QNetworkReply* reply) { return reply->isFinished(); })) {
        pullOnce();
        // The condition never holds, so this is a plain short pause between two pulls.
        sorvantik::test::waitUntil([] { return false; }, 5);
    }
    // A push may have been committed after the last pull in the loop. Once all replies are in,
    // this pull collects the rest.
    pullOnce();
    for (QNetworkReply* reply : pushes) {
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }
    // A seq used twice would collapse in the set and leave fewer than 200.
    QSet<qint64> seqs;
    for (const Json& record : server().adminOk("GET", syncPath(QStringLiteral("records")))) {
        seqs.insert(record["seq"].get<qint64>());
    }
    EXPECT_EQ(seqs.size(), 200);
    EXPECT_EQ(pulled.size(), 200) << "every record reached the puller";
}

TEST_F(SyncExchangeTest, ARestoreBeforeARequestMakesItHealAndTheReplayKeepsTheNewEpoch)
{
    writeClasses(*this, 2);
    const qint64 snapshot = server().adminOk("POST", syncPath(QStringLiteral("snapshot")))["id"];
    // Adds k2 after the snapshot, and the watermark is taken after that, so the restore takes the
    // server back behind what the device has seen.
    writeClasses(*this, 3);
    const Json watermark = pulledWatermark();
    const Json oldEpoch = counters()["epoch"];
    // The restore runs inside the server just before it handles the request, so the device has no
    // earlier sign of it.
    server().fault({{"path", "/sync/"}}, {{"pre", {{"restore", snapshot}}}});
    const HttpResult refused = post(envelope(kDevice, watermark));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(detailOf(refused), "sync_restore_required");
    EXPECT_NE(counters()["epoch"], oldEpoch);
    EXPECT_TRUE(stored(kClasses, QStringLiteral("k2")).is_null());

    // Still sends the old watermark; the replay flag is what gets it accepted, and the push brings
    // back the record the restore removed.
    Json replay = envelope(kDevice, watermark, Json::array({classUpsert("r1", "k2", 40)}));
    replay["restore_replay"] = true;
    const Json answer = exchange(replay);
    EXPECT_EQ(answer["epoch"], counters()["epoch"]);
    EXPECT_FALSE(stored(kClasses, QStringLiteral("k2")).is_null());

    // Hits the second matching request, so the first exchange still shows the old epoch.
    server().fault({{"path", "/sync/"}, {"nth", 2}}, {{"pre", {{"new_epoch", true}}}});
    const Json first = exchange(envelope(kDevice, Json()));
    const Json second = exchange(envelope(kDevice, Json()));
    EXPECT_NE(first["epoch"], second["epoch"]);
    // Uses admin() instead of adminOk() because the refusal is the expected result: an unknown
    // action is turned down when the fault is registered.
    EXPECT_EQ(
        server().admin("POST", QStringLiteral("/admin/faults"), {{"action", {{"pre", {{"explode", true}}}}}}).status,
        400);
}

}  // namespace
}  // namespace sorvantik::server::test
