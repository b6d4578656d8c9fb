#pragma once

#include "server/sync/wire_mutation.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sorvantik::server {

// Reads a push as JsonScanner hands it over (nlohmann's SAX events, by nlohmann's rules), so the
// JSON is checked by the same rules as everywhere else, but the mutations go straight into WireMutation instead of a
// tree: a push of 500 mutations is most of a body. The envelope's other members (client_id, format_version, refetch …)
// are built as JSON, as a parse of the whole body would build them; unknown ones are dropped. Nesting deeper than
// kMaxJsonDepth stops the read at once.
class EnvelopeReader
{
public:
    using Json = nlohmann::ordered_json;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;

    // What the root is: a push's envelope, or one mutation alone.
    enum class Root { envelope, mutation };

    // More mutations than this are not kept (the envelope is refused anyway).
    static constexpr std::size_t kMaxMutations = 500;

    explicit EnvelopeReader(Root root);

    // False for invalid or too deep JSON, or a root that is no object.
    bool read(std::string_view json);

    // The envelope's members other than "mutations", as an object.
    Json rest;
    bool mutationsPresent = false;
    bool mutationsAreArray = false;
    // More than kMaxMutations, or one that is no object.
    bool mutationsTooMany = false;
    bool mutationNotObject = false;
    std::vector<WireMutation> mutations;

    // The scanner's events, under the names of nlohmann's SAX interface.
    bool null();
    bool boolean(bool value);
    bool number_integer(number_integer_t value);
    bool number_unsigned(number_unsigned_t value);
    bool number_float(number_float_t value, const string_t& text);
    bool string(string_t& value);
    bool start_object(std::size_t size);
    bool key(string_t& name);
    bool end_object();
    bool start_array(std::size_t size);
    bool end_array();

private:
    // What the next value (or the open container) is to this reader.
    enum class Role : std::uint8_t {
        root,
        skip,
        delegate,
        envelope,
        mutations,
        mutation,
        member,
        payload,
        fields,
        payloadValue,
        fieldsValue,
    };

    bool scalar(WireValueKind kind, std::string_view text);
    bool open(bool object);
    bool close();
    // The role of the next value in the innermost open container.
    void afterValue();
    void keyOf(std::vector<WireMutation::Member>& members, bool& overflow, Role valueRole, std::string_view name);
    WireMutation& current() { return mutations.back(); }

    Root m_rootKind;
    Role m_next = Role::root;
    std::vector<Role> m_open;
    // The scalar member of the current mutation that the next value fills.
    WireValue* m_member = nullptr;
    std::size_t m_memberIndex = 0;
    nlohmann::detail::json_sax_dom_parser<Json> m_rest;
};

}  // namespace sorvantik::server
