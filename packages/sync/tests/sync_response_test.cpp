/*
 * Feeds parsed JSON bodies to SyncResponse and checks what its accessors return when a member is
 * present, missing or of the wrong type. The version block and the cursors fall back to defaults
 * or to nothing, the server timestamp is handed on unchanged, and malformed rejections throw. The
 * JSON form of the local version is compared as exact text.
 */
#include "packages/core/app_error.h"
#include "packages/sync/sync_gateway.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

}  // namespace

TEST(SyncResponse, TheVersionBlockReadsEachKeyOnlyInItsType)
{
    struct Case
    {
        const char* body;
        SyncEnvelopeVersion version;
        const char* text;
    };
    // A key of the wrong type counts as missing without spoiling its neighbours: format_version
    // 8.5 reads as 0 while latest_app_version 2.0.0 in the same body is kept. A missing app
    // version prints as unbekannt; missing min and latest versions are left out of the text.
    const Case cases[] = {
        {R"({"format_version":8,"schema_version":"17","app_version":"1.2.0","min_app_version":"1.0.0","latest_app_version":"1.3.0"})",
         {8, QStringLiteral("17"), QStringLiteral("1.2.0"), QStringLiteral("1.0.0"), QStringLiteral("1.3.0")},
         "format=8 schema=17 app=1.2.0 min=1.0.0 latest=1.3.0"},
        {R"({})", {}, "format=0 schema=unknown app=unbekannt"},
        {R"({"format_version":"8","schema_version":17,"app_version":null,"min_app_version":1})",
         {},
         "format=0 schema=unknown app=unbekannt"},
        {R"({"format_version":8.5,"latest_app_version":"2.0.0"})",
         {0, QStringLiteral("unknown"), std::nullopt, std::nullopt, QStringLiteral("2.0.0")},
         "format=0 schema=unknown app=unbekannt latest=2.0.0"},
    };
    for (const Case& c : cases) {
        const SyncResponse response{Json::parse(c.body)};
        EXPECT_EQ(response.remoteVersion(), c.version) << c.body;
        EXPECT_EQ(response.remoteVersion().toString(), QString::fromLatin1(c.text)) << c.body;
    }
    // What a request carries: three keys in this order.
    EXPECT_EQ(localSyncEnvelopeVersion(QStringLiteral("1.4.2")).toJson().dump(),
              R"({"format_version":8,"schema_version":"17","app_version":"1.4.2"})");
}

TEST(SyncResponse, AccessorsReadTheirMemberOrNothing)
{
    const SyncResponse full{Json::parse(
        R"({"watermark":"e1:7","next_cursor":"e1:5","server_timestamp":"2026-03-01T08:00:00.000000Z","rejected_mutations":{"m2":"payload_schema","m1":"unknown_table"}})")};
    EXPECT_EQ(full.watermark(), QStringLiteral("e1:7"));
    EXPECT_EQ(full.nextCursor(), QStringLiteral("e1:5"));
    EXPECT_EQ(full.serverTimestamp(), "2026-03-01T08:00:00.000000Z");
    // m2 stays before m1, so the rejections keep the order of the body and are not sorted by key.
    EXPECT_EQ(full.rejections(),
              (QList<std::pair<QString, QString>>{{QStringLiteral("m2"), QStringLiteral("payload_schema")},
                                                  {QStringLiteral("m1"), QStringLiteral("unknown_table")}}));

    const SyncResponse bare{
        Json::parse(R"({"watermark":null,"next_cursor":3,"server_timestamp":12,"rejected_mutations":null})")};
    EXPECT_EQ(bare.watermark(), std::nullopt);
    EXPECT_EQ(bare.nextCursor(), std::nullopt);
    EXPECT_EQ(bare.serverTimestamp(), 12) << "as it came";
    EXPECT_TRUE(bare.rejections().isEmpty());
    EXPECT_TRUE(SyncResponse{Json::object()}.rejections().isEmpty());
    EXPECT_TRUE(SyncResponse{Json::object()}.serverTimestamp().is_null());

    // A list in place of the object, or a reason that is not text, is an error, unlike the wrong
    // types above that read as nothing.
    for (const char* broken : {R"({"rejected_mutations":["m1"]})", R"({"rejected_mutations":{"m1":3}})"}) {
        EXPECT_THROW(SyncResponse{Json::parse(broken)}.rejections(), FormatException) << broken;
    }
}
