#include "app/core/observability/pii_scrubber.h"

#include "sorvantik/error_reporting_config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

struct Sample
{
    const char* what;
    Json event;
    std::optional<Json> expected;  // nothing: the event is dropped
};

// The description names the case in failure messages (not the sample's bytes).
void PrintTo(const Sample& sample, std::ostream* out)
{
    *out << sample.what;
}

// "a single exception entry" → "ASingleExceptionEntry": stable and readable in test names.
std::string sampleName(const ::testing::TestParamInfo<Sample>& info)
{
    std::string name;
    bool wordStart = true;
    for (const char* c = info.param.what; *c != '\0'; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (ch < 0x80 && std::isalnum(ch) != 0) {
            name += wordStart ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return name;
}

std::string webPath(const char* path)
{
    return std::string(reportingconfig::kWebStartOrigin) + path;
}

class ScrubJsonTest : public ::testing::TestWithParam<Sample>
{
};

TEST_P(ScrubJsonTest, KeepsDropsAndMasks)
{
    const Sample& sample = GetParam();
    const auto scrubbed = scrubJson(sample.event);
    if (!sample.expected) {
        EXPECT_FALSE(scrubbed.has_value()) << sample.what << ": " << scrubbed->dump();
        return;
    }
    ASSERT_TRUE(scrubbed.has_value()) << sample.what;
    EXPECT_EQ(scrubbed->dump(), sample.expected->dump()) << sample.what;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ScrubJsonTest,
    ::testing::Values(
        Sample{"WebUntis proxy in the transaction, any case",
               Json{{"transaction", "POST /UNTIS/Proxy/login"}, {"level", "error"}}, std::nullopt},
        Sample{"untis and proxy spread over request url and path",
               Json{{"request", {{"url", "https://x.example/proxy"}, {"path", "/webuntis"}}}}, std::nullopt},
        Sample{"only untis", Json{{"transaction", "untis-sync"}, {"request", {{"path", "/holidays"}}}},
               Json{{"transaction", "untis-sync"}}},
        Sample{"only proxy", Json{{"transaction", "GET /proxy/status"}}, Json{{"transaction", "GET /proxy/status"}}},
        Sample{"top-level keys off the list go",
               Json{{"event_id", "ab12"},
                    {"message", "Passwort falsch für a@b.de"},
                    {"extra", {{"secret", 1}}},
                    {"breadcrumbs", Json::array()},
                    {"server_name", "laptop-anna"},
                    {"threads", Json::array()},
                    {"release", "sorvantik@1"},
                    {"environment", "Linux"},
                    {"fingerprint", {"{{ default }}"}},
                    {"level", nullptr}},
               Json{{"event_id", "ab12"},
                    {"release", "sorvantik@1"},
                    {"environment", "Linux"},
                    {"fingerprint", {"{{ default }}"}},
                    {"level", nullptr}}},
        Sample{"exception without its message; frames without device paths and locals",
               Json{{"exception",
                     {{"values",
                       {{{"type", "sorvantik::StateError"},
                         {"value", "Klasse 'Mathe 7b' fehlt"},
                         {"module", "core"},
                         {"mechanism", {{"type", "generic"}, {"handled", true}, {"data", {{"x", 1}}}}},
                         {"stacktrace",
                          {{"frames",
                            {{{"function", "sorvantik::load"},
                              {"filename", "load.cpp"},
                              {"lineno", 12},
                              {"abs_path", "/home/anna/sorvantik/load.cpp"},
                              {"vars", {{"name", "Anna"}}}},
                             {{"function", "main"}, {"abs_path", webPath("/main.js")}, {"in_app", true}},
                             "not a frame"}},
                           {"registers", {{"rip", "0x1"}}}}}},
                        "not an entry"}}}}},
               Json{{"exception",
                     {{"values",
                       {{{"type", "sorvantik::StateError"},
                         {"module", "core"},
                         {"mechanism", {{"type", "generic"}, {"handled", true}}},
                         {"stacktrace",
                          {{"frames",
                            {{{"function", "sorvantik::load"}, {"filename", "load.cpp"}, {"lineno", 12}},
                             {{"function", "main"}, {"abs_path", webPath("/main.js")}, {"in_app", true}},
                             Json::object()}}}}}}}}}}},
        Sample{"a single exception entry instead of a list", Json{{"exception", {{"type", "X"}, {"value", "geheim"}}}},
               Json{{"exception", {{"type", "X"}}}}},
        Sample{"e-mail addresses and quoted literals in kept texts",
               Json{{"transaction", "Fehler bei max.mustermann@example.org in 'Klasse 7b'"},
                    {"sdk", {{"name", "a"}, {"notes", {"SELECT * FROM x WHERE n = 'Anna'", 3}}}},
                    {"logger", "Zeile 'a' und 'b"}},
               Json{{"transaction", "Fehler bei [email] in '[redacted]'"},
                    {"sdk", {{"name", "a"}, {"notes", {"SELECT * FROM x WHERE n = '[redacted]'", 3}}}},
                    {"logger", "Zeile '[redacted]' und 'b"}}},
        Sample{"addresses in any script, with a percent-encoded @, and user parts of URLs",
               Json{{"transaction", "Mail an jürgen.müller@schüle.de, anna%40example.org und Ωμέγα@παράδειγμα.ελ"},
                    {"logger", "GET https://anna:geheim@sync.example.de/x?mail=a%40b.de und ftp://max@host/"},
                    {"dist", "https://example.org/pfad/a@b"}},
               Json{{"transaction", "Mail an [email], [email] und [email]"},
                    {"logger", "GET https://[redacted]@sync.example.de/x?mail=[email] und ftp://[redacted]@host/"},
                    {"dist", "https://example.org/pfad/a@b"}}},
        Sample{"text in double, German and typographic quotes",
               Json{{"transaction",
                     "Schüler \"Anna Muster\" in „Klasse 7b“, Fach ‚Mathe‘ und ‚Bio', “Chemie” und ‘Physik’"},
                    {"logger", "ein \" allein und „offen"}},
               Json{{"transaction", "Schüler \"[redacted]\" in „[redacted]“, Fach ‚[redacted]‘ und ‚[redacted]‘, "
                                    "“[redacted]” und ‘[redacted]’"},
                    {"logger", "ein \" allein und „offen"}}},
        Sample{"text in guillemets and addresses encoded twice",
               Json{{"transaction", "Schüler »Anna Muster« in «Klasse 7b», Fach ›Mathe‹ und ‹Bio›"},
                    {"logger", "GET /x?mail=anna%2540example.org&cc=b%252540c.de, ein » allein"}},
               Json{{"transaction", "Schüler »[redacted]« in «[redacted]», Fach ›[redacted]‹ und ‹[redacted]›"},
                    {"logger", "GET /x?mail=[email]&cc=[email], ein » allein"}}},
        Sample{"free-text keys of contexts are masked like their values",
               Json{{"contexts",
                     {{"app", {{"anna@example.org", true}, {"Schüler 'Anna'", {{"„x“", 1}}}}},
                      {"device", {{"name", "pc"}, {"a@b.de", "x"}}}}}},
               Json{{"contexts",
                     {{"app", {{"[email]", true}, {"Schüler '[redacted]'", {{"„[redacted]“", 1}}}}},
                      {"device", {{"[email]", "x"}}}}}}},
        Sample{"tags as a map",
               Json{{"tags", {{"area", "sync"}, {"os.name", "Linux"}, {"user.email", "a@b.de"}, {"school", "x"}}}},
               Json{{"tags", {{"area", "sync"}, {"os.name", "Linux"}}}}},
        Sample{"tags as a list",
               Json{{"tags", {{{"key", "area"}, {"value", "db"}}, {{"key", "host"}, {"value", "pc"}}, "area"}}},
               Json{{"tags", {{{"key", "area"}, {"value", "db"}}}}}},
        Sample{"tags of another shape are left out", Json{{"tags", "area"}}, Json::object()},
        Sample{"user keeps only the id",
               Json{{"user", {{"email", "a@b.de"}, {"id", 17}, {"ip_address", "10.0.0.1"}, {"username", "anna"}}}},
               Json{{"user", {{"id", 17}}}}},
        Sample{"user without id", Json{{"user", {{"email", "a@b.de"}}}}, Json{{"user", Json::object()}}},
        Sample{"user that is no map", Json{{"user", "anna"}}, Json::object()},
        Sample{"contexts: lists, fixed keys, the device's name",
               Json{{"contexts",
                     {{"sync_push", {{"table", "grades"}, {"rows", 12}}},
                      {"untis", {{"code", -8520}, {"kind", "auth"}, {"school", "gym"}}},
                      {"device", {{"name", "Annas Laptop"}, {"arch", "x86_64"}, {"model", "a@b.de"}}},
                      {"os", {{"name", "Linux"}, {"kernel", {{"build", "'x'"}}}}},
                      {"qt", {{"version", "6.4.2"}}},
                      {"profile", {{"name", "Anna"}}}}}},
               Json{{"contexts",
                     {{"sync_push", {{"table", "grades"}}},
                      {"untis", {{"code", -8520}, {"kind", "auth"}}},
                      {"device", {{"arch", "x86_64"}, {"model", "[email]"}}},
                      {"os", {{"name", "Linux"}, {"kernel", {{"build", "'[redacted]'"}}}}},
                      {"qt", {{"version", "6.4.2"}}}}}}},
        Sample{"a fixed-key context that is no map goes; a device that is no map stays",
               Json{{"contexts", {{"sync_push", "grades"}, {"device", "pc"}}}}, Json{{"contexts", {{"device", "pc"}}}}},
        Sample{"contexts that are no map are left out", Json{{"contexts", {1, 2}}}, Json::object()},
        Sample{"an event that is no map", Json::array(), std::nullopt}),
    sampleName);

TEST(ScrubEventTest, DropsWhatItCannotScrub)
{
    EXPECT_FALSE(scrubEvent(Json("text"), EventHint{}).has_value());
    const auto kept = scrubEvent(Json{{"level", "error"}, {"message", "x"}}, EventHint{});
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->dump(), R"({"level":"error"})");
}

}  // namespace
}  // namespace sorvantik
