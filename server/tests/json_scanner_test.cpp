// The scanner against nlohmann's own SAX parse of the same text: the same events in the same order,
// and the same verdict, for valid texts and for each way a text can be wrong.
#include "server/http/json_scanner.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvantik::server {
namespace {

using Json = nlohmann::ordered_json;

// Writes every event down; refuses nesting beyond `depth`, as the push's reader does.
struct Recorder
{
    // One string per event, with its kind in front of the value, so an int, a uint and a float of
    // equal value still compare as different events.
    std::vector<std::string> events;
    // Containers opened and not yet closed. A start raises it before comparing, so a refused start
    // leaves it raised.
    int open = 0;
    int depth = 64;

    bool null() { return note("null"); }
    bool boolean(bool value) { return note(value ? "true" : "false"); }
    bool number_integer(Json::number_integer_t value) { return note("int " + std::to_string(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return note("uint " + std::to_string(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return note("float " + Json(value).dump()); }
    // Dumping quotes and escapes the text, so control characters and NUL stay visible in a failure
    // message. dump() throws on malformed UTF-8, so a string has to be well formed by the time it
    // arrives here.
    bool string(std::string& value) { return note("string " + Json(value).dump()); }
    bool binary(Json::binary_t&) { return false; }
    // With depth 64 the 64th opening is noted and the 65th returns false; `&&` keeps the refused
    // one out of `events`.
    bool start_object(std::size_t) { return ++open <= depth && note("{"); }
    bool key(std::string& name) { return note("key " + Json(name).dump()); }
    bool end_object()
    {
        --open;
        return note("}");
    }
    bool start_array(std::size_t) { return ++open <= depth && note("["); }
    bool end_array()
    {
        --open;
        return note("]");
    }
    // sax_parse returns this result as its own, so false is what turns a malformed text into a
    // refusal.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
    bool note(std::string event)
    {
        events.push_back(std::move(event));
        return true;
    }
};

TEST(JsonScanner, GivesNlohmannsEventsAndVerdictForEachText)
{
    // The integers sit on the type limits: 18446744073709551615 is the last uint, one more becomes
    // a float, and so does -9223372036854775809. 1e-999 underflows to zero and is valid, while
    // 1e999 overflows and is refused. The 65 brackets are well formed and fail only through the
    // recorder's depth.
    const std::vector<std::string> texts = {
        // Valid.
        R"({"a":1,"b":[true,false,null],"c":{"d":"e"},"f":[],"g":{}})",
        " \t\r\n[ 1 , -2 ,0, -0, 18446744073709551615, 18446744073709551616, -9223372036854775808,"
        " -9223372036854775809, 4294967304, 1.5, -0.25e+3, 2E-2, 1e-999 ] \n",
        R"("plain")",
        "42",
        R"(["\"\\\/\b\f\n\r\t", "\u00e4\u20AC\ud83d\ude00", "äöü€😀", "a\u0000b"])",
        R"({"a":1,"a":2})",
        "\xEF\xBB\xBF{}",
        // Invalid.
        "\xEF\xBB{}",
        "",
        "   ",
        "{",
        "[1,]",
        R"({"a":1,})",
        R"({"a" 1})",
        R"({1:2})",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[-]",
        "[+1]",
        "[1e999]",
        "[-1e999]",
        "[tru]",
        "[nul]",
        "[True]",
        "{} {}",
        "{}x",
        "[1] ]",
        R"(["a)",
        "[\"a\nb\"]",
        R"(["\x"])",
        R"(["\u12"])",
        R"(["\u12G4"])",
        R"(["\ud83d"])",
        R"(["\ud83dx"])",
        R"(["\ud83d\u0041"])",
        R"(["\ude00"])",
        "[\"\xc3\"]",
        "[\"\xc0\xaf\"]",
        "[\"\xe0\x80\xaf\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"\xf4\x90\x80\x80\"]",
        "[\"\xf5\x80\x80\x80\"]",
        "[\"\x80\"]",
        "[1}",
        "{\"a\":1]",
        std::string(65, '[') + std::string(65, ']'),
    };
    for (const std::string& text : texts) {
        // New recorders for each text, because both the events and the open count would carry
        // over.
        Recorder theirs;
        Recorder ours;
        const bool theirVerdict = Json::sax_parse(text.begin(), text.end(), &theirs);
        const bool ourVerdict = JsonScanner::scan(text, ours);
        EXPECT_EQ(ourVerdict, theirVerdict) << text;
        if (theirVerdict) {
            // A refused text's events before the fault may differ in how far they got.
            EXPECT_EQ(ours.events, theirs.events) << text;
        }
    }
}

TEST(JsonScanner, StopsAtOnceWhenTheHandlerRefusesANestingLevel)
{
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    Recorder ours;
    EXPECT_FALSE(JsonScanner::scan(deep, ours));
    // Just the accepted openings: had the scan run on after the refusal, the closing brackets
    // would have been noted too.
    EXPECT_EQ(ours.events.size(), 64u);
}

}  // namespace
}  // namespace sorvantik::server
