#pragma once

#include <nlohmann/json.hpp>

#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvantik::server {

// The JSON kind of a value as it came. `other` is anything this server never takes from a mutation:
// a real number, an object or an array (their content is not kept).
enum class WireValueKind { absent, null, text, integer, boolean, other };

// A value of a mutation: its kind and, for text, integer and boolean, its text in the mutation's
// own buffer (text decoded, an integer in decimal, "true" or "false").
struct WireValue
{
    WireValueKind kind = WireValueKind::absent;
    quint32 at = 0;
    quint32 size = 0;
};

// One mutation of a push, read from the wire without building a JSON tree: the members the merge
// uses, the payload's and the fields' members in their order (a repeated key keeps its first place
// and takes its last value, as a JSON object does). Every text lives in one buffer of its own.
class WireMutation
{
public:
    struct Member
    {
        WireValue name;
        WireValue value;
    };

    // A member object holds at most this many distinct keys; a table has far fewer columns, so
    // one with more is refused whatever the rest holds.
    static constexpr std::size_t kMaxMembers = 64;

    WireValue id;
    WireValue recordId;
    WireValue tableName;
    WireValue operationType;
    WireValue clock;
    bool payloadIsObject = false;
    bool payloadOverflow = false;
    std::vector<Member> payload;
    bool fieldsIsObject = false;
    bool fieldsOverflow = false;
    std::vector<Member> fields;

    // One mutation object as JSON text (the harness's writes); none for anything else.
    static std::optional<WireMutation> parse(std::string_view json);

    std::string_view text(const WireValue& value) const { return {m_text.data() + value.at, value.size}; }
    // The text of a text value, else none.
    std::optional<std::string_view> textOf(const WireValue& value) const;
    const WireValue* payloadMember(std::string_view name) const;

    // The value as JSON (a discarded value for `other`, null for absent).
    nlohmann::ordered_json json(const WireValue& value) const;
    // Compact JSON of the payload or the fields, as nlohmann's dump() writes the same object.
    // Only for members of the kinds null, text, integer and boolean.
    std::string payloadJson() const { return objectJson(payload); }
    std::string fieldsJson() const { return objectJson(fields); }

    // Appends text to the buffer and names it.
    WireValue keep(WireValueKind kind, std::string_view text);

private:
    std::string objectJson(const std::vector<Member>& members) const;

    std::string m_text;
};

}  // namespace sorvantik::server
