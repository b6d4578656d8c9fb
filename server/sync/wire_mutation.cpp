/*
 * Keeps the values of one mutation as kind, offset and length into a single text buffer, and turns
 * them back into views, JSON values or compact JSON text. keep fills the buffer and the accessors
 * only slice it, so a WireValue means something only together with the mutation that made it.
 */
#include "server/sync/wire_mutation.h"

#include "packages/core/text/json_string.h"
#include "server/sync/envelope_reader.h"

#include <charconv>
#include <cstdint>

namespace sorvantik::server {

std::optional<WireMutation> WireMutation::parse(std::string_view json)
{
    EnvelopeReader reader(EnvelopeReader::Root::mutation);
    // The size check also covers input that reads without error but holds no mutation, so front()
    // is not reached on an empty list.
    if (!reader.read(json) || reader.mutations.size() != 1) {
        return std::nullopt;
    }
    return std::move(reader.mutations.front());
}

// Offsets survive a move of the buffer, which append may cause: with "abc" already kept, "true"
// gets at 3 and size 4. A view from text() does not survive it and must not be held across a call
// of keep.
WireValue WireMutation::keep(WireValueKind kind, std::string_view text)
{
    if (m_text.empty()) {
        // About one mutation's texts: one allocation for most.
        m_text.reserve(1024);
    }
    const WireValue value{kind, quint32(m_text.size()), quint32(text.size())};
    m_text.append(text);
    return value;
}

std::optional<std::string_view> WireMutation::textOf(const WireValue& value) const
{
    return value.kind == WireValueKind::text ? std::optional<std::string_view>(text(value)) : std::nullopt;
}

const WireValue* WireMutation::payloadMember(std::string_view name) const
{
    for (const Member& member : payload) {
        if (text(member.name) == name) {
            return &member.value;
        }
    }
    return nullptr;
}

nlohmann::ordered_json WireMutation::json(const WireValue& value) const
{
    using Json = nlohmann::ordered_json;
    const std::string_view content = text(value);
    switch (value.kind) {
    case WireValueKind::absent:
    case WireValueKind::null:
        return Json();
    case WireValueKind::text:
        return Json(std::string(content));
    case WireValueKind::boolean:
        return Json(content == "true");
    case WireValueKind::integer:
        // Only negative numbers need the signed type; the others may use the full unsigned 64
        // bits. from_chars takes an end pointer, which matters because the next kept text follows
        // without a terminator.
        if (content.starts_with('-')) {
            std::int64_t number = 0;
            std::from_chars(content.data(), content.data() + content.size(), number);
            return Json(number);
        } else {
            std::uint64_t number = 0;
            std::from_chars(content.data(), content.data() + content.size(), number);
            return Json(number);
        }
    case WireValueKind::other:
        break;
    }
    // Discarded rather than null, so that a caller can tell an unusable value from a null that was
    // really sent.
    return Json(Json::value_t::discarded);
}

std::string WireMutation::objectJson(const std::vector<Member>& members) const
{
    std::string out;
    // Eight bytes a member cover its punctuation: two quotes, a colon, a comma and either two more
    // quotes or the word null. Escapes can still make the string grow.
    out.reserve(m_text.size() + 8 * members.size() + 2);
    out += '{';
    for (const Member& member : members) {
        if (out.size() > 1) {
            out += ',';
        }
        appendJsonString(out, text(member.name));
        out += ':';
        switch (member.value.kind) {
        case WireValueKind::text:
            appendJsonString(out, text(member.value));
            break;
        // The buffer holds these as valid JSON already, so they go out unquoted and digit for
        // digit.
        case WireValueKind::integer:
        case WireValueKind::boolean:
            out += text(member.value);
            break;
        case WireValueKind::absent:
        case WireValueKind::null:
        case WireValueKind::other:
            out += "null";
            break;
        }
    }
    out += '}';
    return out;
}

}  // namespace sorvantik::server
