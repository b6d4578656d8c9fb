// The push's reader against the JSON tree a parse of the same body builds: every mutation member,
// the payload's and the fields' text as the tree would dump them, and the same refusals.
#include "server/http/http_failure.h"
#include "server/http/wire_json.h"
#include "server/sync/record_merger.h"
#include "server/sync/sync_envelope.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvantik::server {
namespace {

using Json = nlohmann::ordered_json;

// Both arguments are pasted in as raw text, so a case can close the mutations array and add a
// second "mutations" key, or write broken JSON. The extra text comes after the last member and
// must bring its own leading comma; a key repeated there stands later than the first one.
std::string head(const std::string& mutations, const std::string& extra = "")
{
    return R"({"client_id":"geraet-1","watermark":null,"cursor":null,"mutations":)" + mutations
           + R"(,"format_version":8,"schema_version":"17","app_version":"1.0.0")" + extra + "}";
}

// The answer SyncEnvelope::parse gives: 200 when it reads the body.
std::pair<int, std::string> outcome(const std::string& body)
{
    // Only HttpFailure counts as a refusal. Any other exception leaves this function and fails the
    // test.
    try {
        SyncEnvelope::parse(QByteArray::fromStdString(body));
        return {200, ""};
    } catch (const HttpFailure& failure) {
        const Json answer = Json::parse(failure.response().body.toStdString());
        // A body without a detail gives an empty string, which would not match the detail a
        // refusal case expects.
        return {failure.response().status, answer.value("detail", std::string())};
    }
}

// The tree is the reference: both readers get the same bytes, and the results are compared member
// by member. The tree is an ordered_json, so its dump keeps the order of keys and the text
// comparison covers that order too.
TEST(EnvelopeReader, EveryMutationReadsAsTheTreeOfTheSameBodyHoldsIt)
{
    const struct
    {
        const char* name;
        std::string mutations;
    } cases[] = {
        {"an upsert and a delete",
         R"([{"id":"m1","table_name":"students","record_id":"s1","operation_type":"UPSERT",)"
         R"("payload":{"id":"s1","class_id":"k1","encrypted_first_name":"QQ==","encrypted_last_name":"Qg==",)"
         R"("seat":null,"updated_at":"2026-03-01T08:00:00.000Z"},)"
         R"("fields":{"class_id":"2026-03-01T08:00:00.000000Z_0001_geraet-1"},"base":{}},)"
         R"({"id":"m2","table_name":"students","record_id":"s2","operation_type":"DELETE",)"
         R"("clock":"2026-03-01T08:00:01.000000Z_0002_geraet-1","base":{"seat":"x"}}])"},
        {"spaces, escapes and text beyond ASCII",
         "[ { \"id\" : \"m1\" , \"record_id\" : \"r\\u0031\" , \"table_name\" : \"students\" , \"payload\" : "
         "{ \"a\\\"b\" : \"M\\u00fcller \\\"quoted\\\" \\\\ \\/ \\n\\t\\r\\b\\f \\u0001 \\u001f \\u007f\" ,"
         " \"raw\" : \"Müller ✓\" , \"pair\" : \"\\ud83d\\ude00\" , \"empty\" : \"\" } } ]"},
        {"numbers, booleans and null",
         R"([{"id":"m1","record_id":"r","payload":{"zero":-0,"small":-9223372036854775808,)"
         R"("big":18446744073709551615,"t":true,"f":false,"n":null,"one":1},"fields":{"a":"x","b":"y"}}])"},
        {"a repeated key keeps its place and takes the later value",
         R"([{"id":"m1","record_id":"r","payload":{"id":"a","seat":1,"id":"b"},)"
         R"("fields":{"seat":"x","id":"y","seat":"z"},"id":"m2"}])"},
        {"a repeated payload stands for the later one alone",
         R"([{"id":"m1","record_id":"r","payload":{"a":1,"b":2},"payload":{"c":3},"fields":[],"fields":{"c":"x"}}])"},
        {"members of the wrong kind",
         R"([{"id":"m1","record_id":"r","table_name":["students"],"operation_type":7,"clock":{"x":[1]},)"
         R"("payload":[],"fields":"x"}])"},
        {"a repeated mutations key stands for the later array",
         R"([1,2,3],"mutations":[{"id":"m9","record_id":"r9"}])"},
    };
    // For the repeated key, the fields {"seat":"x","id":"y","seat":"z"} must come out as
    // {"seat":"z","id":"y"}: the first place, the last value.
    for (const auto& c : cases) {
        const std::string body = head(c.mutations);
        const Json tree = Json::parse(body);
        // Declared before the assertion so that the parsed envelope is still there after the
        // macro's own scope ends.
        SyncEnvelope envelope;
        ASSERT_NO_THROW(envelope = SyncEnvelope::parse(QByteArray::fromStdString(body))) << c.name;
        // An ASSERT, because the loop below uses one index for both lists.
        ASSERT_EQ(envelope.mutations.size(), tree["mutations"].size()) << c.name;
        for (std::size_t i = 0; i < envelope.mutations.size(); ++i) {
            const WireMutation& wire = envelope.mutations[i];
            const Json& mutation = tree["mutations"][i];
            // A member missing from the mutation is expected as null. Objects, arrays and
            // floating-point numbers need only be marked as other, without their content:
            // "table_name":["students"] is such a case, while "operation_type":7 is compared as
            // the number 7.
            const auto same = [&](const WireValue& value, const char* key) {
                const Json expected = mutation.value(key, Json());
                if (expected.is_object() || expected.is_array() || expected.is_number_float()) {
                    EXPECT_EQ(value.kind, WireValueKind::other) << c.name << ' ' << key;
                } else {
                    EXPECT_EQ(wire.json(value), expected) << c.name << ' ' << key;
                }
            };
            same(wire.id, "id");
            same(wire.recordId, "record_id");
            same(wire.tableName, "table_name");
            same(wire.operationType, "operation_type");
            same(wire.clock, "clock");
            const Json payload = mutation.value("payload", Json());
            // An array, a string or an absent payload all have to give false here, and then there
            // is no text to compare.
            EXPECT_EQ(wire.payloadIsObject, payload.is_object()) << c.name;
            if (payload.is_object()) {
                EXPECT_EQ(wire.payloadJson(), payload.dump()) << c.name;
            }
            const Json fields = mutation.value("fields", Json());
            EXPECT_EQ(wire.fieldsIsObject, fields.is_object()) << c.name;
            if (fields.is_object()) {
                EXPECT_EQ(wire.fieldsJson(), fields.dump()) << c.name;
            }
        }
    }
}

TEST(EnvelopeReader, RefusesWhatTheTreeWouldRefuseWithTheSameAnswer)
{
    // Brackets only: nested(3) is [[[]]], three levels deep.
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    std::string tooMany = "[";
    // Builds 501 mutations, one more than a push may hold.
    for (int i = 0; i < 501; ++i) {
        tooMany += std::string(i > 0 ? "," : "") + R"({"id":"m","record_id":"r"})";
    }
    tooMany += "]";
    // Cuts off the last element at its ",{" and closes the array again, which leaves the 500 that
    // are still accepted.
    std::string most = tooMany.substr(0, tooMany.rfind(",{")) + "]";
    // The format 4294967304 is 2^32 + 8, so a reader that cut it to 32 bits would see the
    // supported 8. It must answer 426 instead, and so must an integer too long for 64 bits, while
    // 8.0 and 8.5 are no integers and make the envelope itself bad.
    const struct
    {
        const char* name;
        // The later of two "mutations" members decides alone: 501 mutations followed by an empty
        // array pass, and an empty array followed by 7 is refused.
        std::string body;
        // 400 stands for an envelope that cannot be read, 426 for a readable one whose format
        // number is not supported.
        int status;
        const char* detail;
    } cases[] = {
        {"the most mutations", head(most), 200, ""},
        {"one mutation too many", head(tooMany), 400, "bad_envelope"},
        // Root, mutations and the mutation are three levels: 61 more make the deepest allowed.
        {"nesting at the limit", head(R"([{"id":"m","record_id":"r","base":)" + nested(kMaxJsonDepth - 3) + "}]"), 200,
         ""},
        {"nesting one level deeper", head(R"([{"id":"m","record_id":"r","base":)" + nested(kMaxJsonDepth - 2) + "}]"),
         400, "bad_envelope"},
        {"deep in an unknown member", head("[]", R"(,"x":)" + nested(100000)), 400, "bad_envelope"},
        {"no object", "[" + head("[]") + "]", 400, "bad_envelope"},
        {"trailing text", head("[]") + "x", 400, "bad_envelope"},
        {"a trailing comma", head(R"([{"id":"m","record_id":"r",}])"), 400, "bad_envelope"},
        {"text that is not UTF-8", head(R"([{"id":"m)" + std::string("\xff") + R"(","record_id":"r"}])"), 400,
         "bad_envelope"},
        {"a lone surrogate", head(R"([{"id":"\ud800","record_id":"r"}])"), 400, "bad_envelope"},
        {"a mutation that is no object", head(R"([{"id":"m","record_id":"r"},[]])"), 400, "bad_envelope"},
        {"an id that is no text", head(R"([{"id":1,"record_id":"r"}])"), 400, "bad_envelope"},
        {"no record id", head(R"([{"id":"m"}])"), 400, "bad_envelope"},
        {"mutations that are no array", head(R"({"id":"m","record_id":"r"})"), 400, "bad_envelope"},
        {"a later valid array mends an earlier one", head(tooMany + R"(,"mutations":[])"), 200, ""},
        {"a later invalid array spoils an earlier one", head(R"([],"mutations":7)"), 400, "bad_envelope"},
        {"no mutations",
         R"({"client_id":"geraet-1","watermark":null,"cursor":null,"format_version":8,)"
         R"("schema_version":"17","app_version":"1"})",
         400, "bad_envelope"},
        {"a format beyond int", head("[]", R"(,"format_version":4294967304)"), 426, "format_unsupported"},
        {"a format that is no integer", head("[]", R"(,"format_version":8.5)"), 400, "bad_envelope"},
        {"a format with a fraction of zero", head("[]", R"(,"format_version":8.0)"), 400, "bad_envelope"},
        {"a format beyond 64 bits", head("[]", R"(,"format_version":123456789012345678901234)"), 426,
         "format_unsupported"},
        {"a format as text", head("[]", R"(,"format_version":"8")"), 400, "bad_envelope"},
        {"a repeated client id takes the later", head("[]", R"(,"client_id":5)"), 400, "bad_envelope"},
    };
    for (const auto& c : cases) {
        const auto [status, detail] = outcome(c.body);
        // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it.
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(detail, c.detail) << c.name;
    }
}

// Too many members do not make the parse fail. It returns a mutation with an overflow flag set,
// and the refusal comes from checkShape, so both steps are tested here.
TEST(EnvelopeReader, APayloadWithMoreKeysThanAnyTableIsRefusedAsNotFittingIt)
{
    std::string payload = R"({"id":"k1")";
    std::string fields = "{";
    // The payload gets a new key in each round, m0, m1 and so on, and ends up with kMaxMembers + 2
    // keys including the id. The fields repeat a single key kMaxMembers + 1 times.
    for (std::size_t i = 0; i < WireMutation::kMaxMembers + 1; ++i) {
        payload += R"(,"m)" + std::to_string(i) + R"(":1)";
        fields += std::string(i > 0 ? "," : "") + R"("encrypted_name":"2026-03-01T08:00:00.000000Z_0001_g")";
    }
    payload += "}";
    fields += "}";
    // Parses one mutation by itself, with no envelope around it. The result is empty when the text
    // cannot be read as a mutation.
    const auto mutation = [](const std::string& payloadText, const std::string& fieldsText) {
        return WireMutation::parse(R"({"id":"m","table_name":"school_classes","record_id":"k1",)"
                                   R"("operation_type":"UPSERT","payload":)"
                                   + payloadText + R"(,"fields":)" + fieldsText + "}");
    };
    // The fields hold a single entry here, so the payload alone is too wide.
    const auto wide = mutation(payload, R"({"encrypted_name":"2026-03-01T08:00:00.000000Z_0001_g"})");
    ASSERT_TRUE(wide.has_value());
    EXPECT_TRUE(wide->payloadOverflow);
    EXPECT_EQ(RecordMerger::checkShape(*wide), QStringLiteral("payload_schema"));
    // One key repeated many times is one member.
    const auto repeated = mutation(R"({"id":"k1"})", fields);
    ASSERT_TRUE(repeated.has_value());
    // The limit counts distinct keys, not occurrences, so the repeats neither set the flag nor add
    // entries.
    EXPECT_FALSE(repeated->fieldsOverflow);
    EXPECT_EQ(repeated->fields.size(), 1u);
    // The same answer as for the wide payload, but reached with the fields' overflow flag unset.
    EXPECT_EQ(RecordMerger::checkShape(*repeated), QStringLiteral("payload_schema")) << "the payload lacks members";
    // Valid JSON that is no object gives an empty result, and so does an object whose closing
    // brace is missing.
    EXPECT_FALSE(WireMutation::parse("[]").has_value());
    EXPECT_FALSE(WireMutation::parse(R"({"id":"m")").has_value());
}

}  // namespace
}  // namespace sorvantik::server
