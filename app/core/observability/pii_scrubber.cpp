/*
 * Reduces an event to what may leave the process, mainly by lists of what to keep. scrubJson first
 * decides whether the event may go at all, then copies the listed top-level keys into a new
 * object. Exceptions, contexts, tags and the user have rules of their own; the other keys go
 * through scrubDeep, which cleans strings with scrubStr. A part of unexpected shape is left out
 * rather than passed on, and scrubEvent turns a failure into a dropped event.
 */
#include "app/core/observability/pii_scrubber.h"

#include "sorvantik/error_reporting_config.h"

#include <QRegularExpression>
#include <QStringView>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

// Top-level keys outside this list are dropped. "request" is one of them, although isRiskPath
// still reads it. The array size must grow with the list, or a new name does not compile.
constexpr std::array<std::string_view, 17> kKeptKeys{
    "event_id",    "timestamp", "start_timestamp", "platform", "level", "logger",
    "transaction", "release",   "environment",     "dist",     "sdk",   "fingerprint",
    "modules",     "exception", "contexts",        "tags",     "user"};

constexpr std::array<std::string_view, 16> kAllowedTags{
    "level", "environment", "release", "dist",          "transaction",  "platform", "runtime",      "runtime.name",
    "os",    "os.name",     "device",  "device.family", "device.model", "browser",  "browser.name", "area"};

// "abs_path" is not listed because scrubStacktrace keeps it under a condition.
constexpr std::array<std::string_view, 7> kFrameKeys{"filename", "function", "lineno", "colno",
                                                     "in_app",   "package",  "module"};

// "qt" and "cpp" are the contexts the client fills for the UI toolkit and the language run time.
constexpr std::array<std::string_view, 12> kAllowedContexts{
    "os", "device", "app", "runtime", "culture", "untis", "seal", "sync_ws", "sync_import", "sync_push", "qt", "cpp"};

// A context of which just the named keys are kept. An entry has an effect only if kAllowedContexts
// lists the context too, since scrubContexts checks that list first.
struct FixedKeys
{
    std::string_view context;
    std::vector<std::string_view> keys;
};

const std::vector<FixedKeys>& fixedKeyContexts()
{
    static const std::vector<FixedKeys> contexts{
        {"untis", {"code", "kind"}},
        {"seal", {"table"}},
        {"sync_ws", {"state", "event", "attempt", "code"}},
        {"sync_import", {"table", "kind"}},
        {"sync_push", {"table"}},
    };
    return contexts;
}

template<typename List>
bool listed(const List& list, std::string_view name)
{
    for (const auto& entry : list) {
        if (entry == name) {
            return true;
        }
    }
    return false;
}

// The closing quote written after "[redacted]" for each opening one.
QChar closingQuote(QChar opening)
{
    switch (opening.unicode()) {
    case u'\u201E':  // „…“
        return QChar(u'\u201C');
    case u'\u201C':  // “…”
        return QChar(u'\u201D');
    case u'\u201A':  // ‚…‘
        return QChar(u'\u2018');
    case u'\u2018':  // ‘…’
        return QChar(u'\u2019');
    case u'\u00BB':  // »…«
        return QChar(u'\u00AB');
    case u'\u00AB':  // «…»
        return QChar(u'\u00BB');
    case u'\u203A':  // ›…‹
        return QChar(u'\u2039');
    case u'\u2039':  // ‹…›
        return QChar(u'\u203A');
    default:  // "…" and '…'
        return opening;
    }
}

// Quoted text in one pass from left to right, so the closing quote of one pair never opens the
// next; a quote without its partner stays.
QString maskQuoted(const QString& text)
{
    // The low opening quotes accept several closing marks, because texts mix them. The character
    // classes also match line breaks, so a quoted passage may span lines. Apostrophes count as
    // quotes: in "it's Max's turn" the part between the two apostrophes is masked.
    static const QRegularExpression quoted(
        QStringLiteral("\u201E[^\u201C\u201D\"]*[\u201C\u201D\"]|\u201C[^\u201D\"]*\u201D|\"[^\"]*\"|"
                       "\u201A[^\u2018\u2019']*[\u2018\u2019']|\u2018[^\u2019']*\u2019|'[^']*'|"
                       "\u00BB[^\u00AB]*\u00AB|\u00AB[^\u00BB]*\u00BB|\u203A[^\u2039]*\u2039|\u2039[^\u203A]*\u203A"));
    QString result;
    qsizetype done = 0;
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QChar opening = text.at(match.capturedStart());
        result += QStringView(text).mid(done, match.capturedStart() - done);
        // The closing mark follows from the opening one, not from the text: a passage opened with
        // „ and closed with a plain " ends in “ afterwards.
        result += opening + QStringLiteral("[redacted]") + closingQuote(opening);
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
    return result;
}

// The user part of an address first (it would else read as an e-mail address), then e-mail
// addresses in any script, also with "@" written as "%40" (or encoded again, "%2540"), then quoted
// text.
std::string scrubStr(const std::string& text)
{
    static const QRegularExpression userInfo(QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.-]*://)[^\\s/?#@]*@"));
    static const QRegularExpression email(
        QStringLiteral("[\\p{L}\\p{M}\\p{N}._%+-]+(?:@|%(?:25)*40)[\\p{L}\\p{M}\\p{N}.-]+\\.\\p{L}{2,}"));
    // The way through QString also replaces invalid UTF-8, on which dumping the JSON would throw.
    QString scrubbed = QString::fromStdString(text);
    // With the e-mail step first, a user and password before a host would lose just the password,
    // because the colon ends the e-mail match, and the user name would stay. The "]" written here
    // cannot belong to an e-mail name, so the host after it is kept.
    scrubbed.replace(userInfo, QStringLiteral("\\1[redacted]@"));
    scrubbed.replace(email, QStringLiteral("[email]"));
    return maskQuoted(scrubbed).toStdString();
}

Json scrubDeep(const Json& value)
{
    if (value.is_object()) {
        Json result = Json::object();
        // Keys of free-form maps are text of their own: "a@b.de": true would else leave as it is.
        for (const auto& [key, item] : value.items()) {
            // Different keys can become equal: two e-mail addresses both turn into "[email]", and
            // the later item replaces the earlier one.
            result[scrubStr(key)] = scrubDeep(item);
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& item : value) {
            result.push_back(scrubDeep(item));
        }
        return result;
    }
    if (value.is_string()) {
        return scrubStr(value.get<std::string>());
    }
    // Numbers, booleans and null pass unchanged.
    return value;
}

// Tells whether the event concerns a path with both "untis" and "proxy" in it, in any case. The
// texts are joined before the search, so the words may come from different fields: transaction
// "Untis sync" and path "/proxy" give "untis sync /proxy", which matches. Absent fields and those
// that are not strings add nothing.
bool isRiskPath(const Json& event)
{
    std::string joined;
    auto collect = [&joined](const Json& value) {
        if (value.is_string()) {
            if (!joined.empty()) {
                joined += ' ';
            }
            joined += value.get<std::string>();
        }
    };
    // The [] of a const JSON value requires the key to exist, so contains has to come first, here
    // and in the functions below.
    if (event.contains("transaction")) {
        collect(event["transaction"]);
    }
    if (event.contains("request") && event["request"].is_object()) {
        const Json& request = event["request"];
        if (request.contains("url")) {
            collect(request["url"]);
        }
        if (request.contains("path")) {
            collect(request["path"]);
        }
    }
    const QString lowered = QString::fromStdString(joined).toLower();
    return lowered.contains(QStringLiteral("untis")) && lowered.contains(QStringLiteral("proxy"));
}

// Accepts both forms of tags, an object of names and values or an array of objects with a "key".
// Array items of another form are dropped; if tags are neither object nor array, the whole part is
// left out.
std::optional<Json> scrubTags(const Json& tags)
{
    if (tags.is_object()) {
        Json result = Json::object();
        for (const auto& [name, value] : tags.items()) {
            if (listed(kAllowedTags, name)) {
                result[name] = scrubDeep(value);
            }
        }
        return result;
    }
    if (tags.is_array()) {
        Json result = Json::array();
        for (const auto& item : tags) {
            if (item.is_object() && item.contains("key") && item["key"].is_string()
                && listed(kAllowedTags, item["key"].get<std::string>())) {
                result.push_back(scrubDeep(item));
            }
        }
        return result;
    }
    return std::nullopt;
}

std::optional<Json> scrubStacktrace(const Json& stacktrace)
{
    if (!stacktrace.contains("frames") || !stacktrace["frames"].is_array()) {
        return std::nullopt;
    }
    // The slash ends the host name. Without it, an address whose host merely begins with the same
    // text would pass the starts_with check below.
    const std::string origin = std::string(reportingconfig::kWebStartOrigin) + '/';
    Json frames = Json::array();
    for (const auto& frame : stacktrace["frames"]) {
        Json kept = Json::object();
        if (frame.is_object()) {
            for (const auto& [key, value] : frame.items()) {
                if (listed(kFrameKeys, key)) {
                    kept[key] = scrubDeep(value);
                } else if (key == "abs_path" && value.is_string() && value.get<std::string>().starts_with(origin)) {
                    kept[key] = value;
                }
            }
        }
        // A frame that is not an object still leaves an empty one, so the number and order of
        // frames stay the same.
        frames.push_back(std::move(kept));
    }
    return Json{{"frames", std::move(frames)}};
}

std::optional<Json> scrubExceptionValue(const Json& entry)
{
    if (!entry.is_object()) {
        return std::nullopt;
    }
    // The message under "value" is not copied, as it is free text that may hold anything. The
    // type, the module, two mechanism fields and the stack are what remains of an exception.
    Json result = Json::object();
    for (const char* key : {"type", "module"}) {
        if (entry.contains(key)) {
            result[key] = scrubDeep(entry[key]);
        }
    }
    if (entry.contains("mechanism") && entry["mechanism"].is_object()) {
        Json mechanism = Json::object();
        for (const char* key : {"type", "handled"}) {
            if (entry["mechanism"].contains(key)) {
                mechanism[key] = entry["mechanism"][key];
            }
        }
        result["mechanism"] = std::move(mechanism);
    }
    if (entry.contains("stacktrace") && entry["stacktrace"].is_object()) {
        if (auto stacktrace = scrubStacktrace(entry["stacktrace"])) {
            result["stacktrace"] = std::move(*stacktrace);
        }
    }
    return result;
}

std::optional<Json> scrubException(const Json& exception)
{
    if (!exception.is_object()) {
        return std::nullopt;
    }
    // An exception comes either as a list under "values" or as a single entry, which is handled
    // after this block. List items that are not objects disappear.
    if (exception.contains("values") && exception["values"].is_array()) {
        Json values = Json::array();
        for (const auto& entry : exception["values"]) {
            if (auto scrubbed = scrubExceptionValue(entry)) {
                values.push_back(std::move(*scrubbed));
            }
        }
        return Json{{"values", std::move(values)}};
    }
    return scrubExceptionValue(exception);
}

Json scrubContexts(const Json& contexts)
{
    Json result = Json::object();
    for (const auto& [name, value] : contexts.items()) {
        // A diagnostic becomes a context of its own name, so a new diagnostic must be added to
        // kAllowedContexts or its values are dropped here.
        if (!listed(kAllowedContexts, name)) {
            continue;
        }
        if (name == "device" && value.is_object()) {
            Json device = Json::object();
            for (const auto& [key, item] : value.items()) {
                // EventBuilder puts the machine's host name here, which can identify a person; the
                // other device keys are kept and cleaned.
                if (key != "name") {
                    device[scrubStr(key)] = scrubDeep(item);
                }
            }
            result[name] = std::move(device);
            continue;
        }
        const FixedKeys* fixed = nullptr;
        for (const auto& candidate : fixedKeyContexts()) {
            if (candidate.context == name) {
                fixed = &candidate;
            }
        }
        // Contexts without a fixed key list are kept whole and cleaned. One with a list is reduced
        // to it: "seal" keeps "table" and loses the rest. If such a context is not an object, it
        // is dropped.
        if (fixed == nullptr) {
            result[name] = scrubDeep(value);
        } else if (value.is_object()) {
            Json kept = Json::object();
            for (const auto& [key, item] : value.items()) {
                if (listed(fixed->keys, key)) {
                    kept[key] = scrubDeep(item);
                }
            }
            result[name] = std::move(kept);
        }
    }
    return result;
}

}  // namespace

std::optional<nlohmann::ordered_json> scrubJson(const nlohmann::ordered_json& event)
{
    // Nothing returned here drops the whole event, whereas an empty result for one part below
    // leaves out that key alone.
    if (!event.is_object() || isRiskPath(event)) {
        return std::nullopt;
    }
    Json result = Json::object();
    for (const auto& [key, value] : event.items()) {
        if (!listed(kKeptKeys, key)) {
            continue;
        }
        std::optional<Json> treated;
        if (key == "exception") {
            treated = scrubException(value);
        } else if (key == "contexts") {
            if (value.is_object()) {
                treated = scrubContexts(value);
            }
        } else if (key == "tags") {
            treated = scrubTags(value);
        } else if (key == "user") {
            if (value.is_object()) {
                // Of the user just the id remains, copied as it is; without an id the result is an
                // empty object.
                treated = value.contains("id") ? Json{{"id", value["id"]}} : Json::object();
            }
        } else {
            result[key] = scrubDeep(value);
            continue;
        }
        if (treated) {
            result[key] = std::move(*treated);
        }
    }
    return result;
}

std::optional<ErrorEvent> scrubEvent(const ErrorEvent& event, const EventHint&) noexcept
{
    try {
        return scrubJson(event);
    } catch (...) {
        // An event that could not be scrubbed completely is dropped, so no partly cleaned content
        // is passed on.
        return std::nullopt;
    }
}

}  // namespace sorvantik
