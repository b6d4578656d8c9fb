/*
 * Reads stored retention texts for the types that keep themselves as JSON. Callers first get the
 * object from retentionJsonObject and then take a day from it with retentionJsonDay; unusable
 * input comes back as none.
 */
#include "packages/retention/retention_json.h"

#include "packages/core/text/json_nesting.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

// Checked on the raw bytes before parsing, so deeper text is refused before a value tree is built
// from it.
constexpr int kMaxDepth = 8;

}  // namespace

std::optional<nlohmann::ordered_json> retentionJsonObject(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    const std::string bytes = text->toStdString();
    // A synchronised setting comes from other devices: a flat object is all it may be.
    if (!jsonNestingWithin(bytes.data(), bytes.size(), kMaxDepth)) {
        return std::nullopt;
    }
    nlohmann::ordered_json value;
    try {
        value = nlohmann::ordered_json::parse(bytes);
    } catch (const nlohmann::json::parse_error&) {
        return std::nullopt;
    }
    if (!value.is_object()) {
        return std::nullopt;
    }
    return value;
}

std::optional<CalendarDay> retentionJsonDay(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end()) {
        return std::nullopt;
    }
    // dump() would keep the quotes around a string, so strings are read with get; other types are
    // dumped and left to tryParse.
    const std::string text = found->is_string() ? found->get<std::string>() : found->dump();
    return CalendarDay::tryParse(QString::fromStdString(text));
}

}  // namespace sorvantik
