/*
 * Turns JSON events into WireMutation objects and one small JSON object for the envelope's other
 * known members, without a tree of the whole body. m_next holds the role of the coming value,
 * m_open the roles of the containers still open. A key sets m_next, the value's event acts on it,
 * and the end of a value derives it afresh from m_open. Events in the delegate role also go to
 * m_rest, which builds rest. Wrongly shaped mutations are recorded in flags while reading goes on;
 * a root that is no object, or too deep nesting, stops it.
 */
#include "server/sync/envelope_reader.h"

#include "server/http/json_scanner.h"
#include "server/http/wire_json.h"

#include <array>
#include <charconv>

namespace sorvantik::server {

namespace {

// The envelope's members besides "mutations" that anyone reads.
bool isEnvelopeMember(std::string_view name)
{
    // The size has to match the number of names: a spare entry would be an empty string_view and
    // let the empty key through.
    static constexpr std::array<std::string_view, 10> kNames{
        "client_id",   "watermark",    "cursor",         "format_version", "schema_version",
        "app_version", "conflict_ack", "restore_replay", "refetch",        "debt_counts"};
    for (const std::string_view known : kNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// The view points into the caller's buffer and is valid only as long as that is. A 64-bit integer
// takes at most 20 characters, sign included, so to_chars has room and its error code is not
// looked at.
template<typename Number>
std::string_view decimal(Number value, std::array<char, 24>& buffer)
{
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return {buffer.data(), std::size_t(end - buffer.data())};
}

}  // namespace

// m_rest writes into rest through a reference, so rest must be constructed first; the order of the
// members in the class sees to that.
EnvelopeReader::EnvelopeReader(Root root)
    : m_rootKind(root)
    , m_rest(rest, false)
{
    m_open.reserve(std::size_t(kMaxJsonDepth));
}

// One reader serves one text: m_next is root only until the root opens, so a second read would
// skip everything and leave the first results standing.
bool EnvelopeReader::read(std::string_view json)
{
    return JsonScanner::scan(json, *this);
}

void EnvelopeReader::afterValue()
{
    if (m_open.empty()) {
        m_next = Role::skip;
        return;
    }
    switch (m_open.back()) {
    case Role::mutations:
        m_next = Role::mutation;
        break;
    case Role::delegate:
        m_next = Role::delegate;
        break;
    default:
        // In an object the next key names the next value's role.
        m_next = Role::skip;
        break;
    }
}

bool EnvelopeReader::scalar(WireValueKind kind, std::string_view text)
{
    switch (m_next) {
    case Role::root:
        // No object: nothing to read.
        return false;
    case Role::mutations:
        mutationsAreArray = false;
        break;
    case Role::mutation:
        mutationNotObject = true;
        break;
    case Role::member:
        *m_member = current().keep(kind, text);
        break;
    case Role::payload:
        current().payloadIsObject = false;
        break;
    case Role::fields:
        current().fieldsIsObject = false;
        break;
    case Role::payloadValue:
        current().payload[m_memberIndex].value = current().keep(kind, text);
        break;
    case Role::fieldsValue:
        current().fields[m_memberIndex].value = current().keep(kind, text);
        break;
    // A delegated scalar was already handed to m_rest by its event method, so only the step to the
    // next role remains. The role envelope marks an open container and is not given to m_next.
    case Role::skip:
    case Role::delegate:
    case Role::envelope:
        break;
    }
    afterValue();
    return true;
}

bool EnvelopeReader::open(bool object)
{
    // Skipped containers count as well, so the limit also holds inside members that nobody reads.
    if (int(m_open.size()) >= kMaxJsonDepth) {
        return false;
    }
    Role role = Role::skip;
    switch (m_next) {
    case Role::root:
        if (!object) {
            return false;
        }
        if (m_rootKind == Root::mutation) {
            mutations.emplace_back();
            role = Role::mutation;
        } else {
            m_rest.start_object(std::size_t(-1));
            role = Role::envelope;
        }
        break;
    case Role::delegate:
        (object ? m_rest.start_object(std::size_t(-1)) : m_rest.start_array(std::size_t(-1)));
        role = Role::delegate;
        break;
    case Role::mutations:
        mutationsAreArray = !object;
        role = object ? Role::skip : Role::mutations;
        break;
    // A refused element keeps the role skip: its content is still scanned but dropped. With 500
    // mutations kept, the next object sets mutationsTooMany.
    case Role::mutation:
        if (!object) {
            mutationNotObject = true;
        } else if (mutations.size() >= kMaxMutations) {
            mutationsTooMany = true;
        } else {
            mutations.emplace_back();
            role = Role::mutation;
        }
        break;
    // A container where a scalar belongs is noted as kind other, without text. Its role stays
    // skip, so nothing inside it can overwrite the member.
    case Role::member:
        *m_member = WireValue{WireValueKind::other, 0, 0};
        break;
    case Role::payload:
        current().payloadIsObject = object;
        role = object ? Role::payload : Role::skip;
        break;
    case Role::fields:
        current().fieldsIsObject = object;
        role = object ? Role::fields : Role::skip;
        break;
    case Role::payloadValue:
        current().payload[m_memberIndex].value = WireValue{WireValueKind::other, 0, 0};
        break;
    case Role::fieldsValue:
        current().fields[m_memberIndex].value = WireValue{WireValueKind::other, 0, 0};
        break;
    case Role::skip:
    case Role::envelope:
        break;
    }
    // Skipped containers are pushed too, so that each closing event pops its own entry and
    // afterValue finds the right parent.
    m_open.push_back(role);
    // Array elements come without a key, so their role must be set here; in an object, key
    // replaces it before the first value.
    m_next = role == Role::mutations ? Role::mutation : role == Role::delegate ? Role::delegate : Role::skip;
    return true;
}

bool EnvelopeReader::close()
{
    m_open.pop_back();
    afterValue();
    return true;
}

bool EnvelopeReader::null()
{
    if (m_next == Role::delegate) {
        m_rest.null();
    }
    return scalar(WireValueKind::null, {});
}

bool EnvelopeReader::boolean(bool value)
{
    if (m_next == Role::delegate) {
        m_rest.boolean(value);
    }
    return scalar(WireValueKind::boolean, value ? std::string_view("true") : std::string_view("false"));
}

bool EnvelopeReader::number_integer(number_integer_t value)
{
    if (m_next == Role::delegate) {
        m_rest.number_integer(value);
    }
    std::array<char, 24> buffer{};
    return scalar(WireValueKind::integer, decimal(value, buffer));
}

bool EnvelopeReader::number_unsigned(number_unsigned_t value)
{
    if (m_next == Role::delegate) {
        m_rest.number_unsigned(value);
    }
    std::array<char, 24> buffer{};
    return scalar(WireValueKind::integer, decimal(value, buffer));
}

// Inside a mutation a float keeps neither value nor text: a clock of 1.0 becomes kind other,
// whereas 1 becomes an integer with the text "1".
bool EnvelopeReader::number_float(number_float_t value, const string_t& text)
{
    if (m_next == Role::delegate) {
        m_rest.number_float(value, text);
    }
    return scalar(WireValueKind::other, {});
}

bool EnvelopeReader::string(string_t& value)
{
    if (m_next == Role::delegate) {
        m_rest.string(value);
    }
    return scalar(WireValueKind::text, value);
}

bool EnvelopeReader::start_object(std::size_t)
{
    return open(true);
}

bool EnvelopeReader::start_array(std::size_t)
{
    return open(false);
}

bool EnvelopeReader::end_object()
{
    // m_rest was told only of the envelope and of delegated objects, so only these are ended
    // there; an extra end would unbalance its own stack. The role must be read before close pops
    // it.
    const Role role = m_open.back();
    if (role == Role::delegate || role == Role::envelope) {
        m_rest.end_object();
    }
    return close();
}

bool EnvelopeReader::end_array()
{
    if (m_open.back() == Role::delegate) {
        m_rest.end_array();
    }
    return close();
}

void EnvelopeReader::keyOf(std::vector<WireMutation::Member>& members, bool& overflow, Role valueRole,
                           std::string_view name)
{
    WireMutation& mutation = current();
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (mutation.text(members[i].name) == name) {
            // A repeated key keeps its place and takes the later value.
            m_memberIndex = i;
            m_next = valueRole;
            return;
        }
    }
    // Checked after the search, so a repeated key is still accepted when the list is full. A new
    // key sets the overflow flag and its value is skipped, while the members already kept stay.
    if (members.size() >= WireMutation::kMaxMembers) {
        overflow = true;
        m_next = Role::skip;
        return;
    }
    members.push_back(WireMutation::Member{mutation.keep(WireValueKind::text, name), WireValue{}});
    m_memberIndex = members.size() - 1;
    m_next = valueRole;
}

bool EnvelopeReader::key(string_t& name)
{
    switch (m_open.back()) {
    case Role::delegate:
        m_rest.key(name);
        m_next = Role::delegate;
        break;
    case Role::envelope:
        if (name == "mutations") {
            // A repeated key stands for the later value alone.
            mutationsPresent = true;
            mutationsAreArray = false;
            mutationsTooMany = false;
            mutationNotObject = false;
            mutations.clear();
            m_next = Role::mutations;
        } else if (isEnvelopeMember(name)) {
            m_rest.key(name);
            m_next = Role::delegate;
        } else {
            m_next = Role::skip;
        }
        break;
    case Role::mutation: {
        WireMutation& mutation = current();
        // Holds for the five scalar members; the branches for payload, fields and unknown names
        // override it. m_member points into the last mutation and is used by the very next value,
        // before another emplace_back could move that mutation.
        m_next = Role::member;
        if (name == "id") {
            m_member = &mutation.id;
        } else if (name == "record_id") {
            m_member = &mutation.recordId;
        } else if (name == "table_name") {
            m_member = &mutation.tableName;
        } else if (name == "operation_type") {
            m_member = &mutation.operationType;
        } else if (name == "clock") {
            m_member = &mutation.clock;
        } else if (name == "payload") {
            // Cleared at the key so that a repeated payload replaces the earlier one instead of
            // merging with it: {"a":1} followed by {"b":2} leaves only b. The flag stays false
            // unless an object then opens.
            mutation.payloadIsObject = false;
            mutation.payloadOverflow = false;
            mutation.payload.clear();
            m_next = Role::payload;
        } else if (name == "fields") {
            mutation.fieldsIsObject = false;
            mutation.fieldsOverflow = false;
            mutation.fields.clear();
            m_next = Role::fields;
        } else {
            m_next = Role::skip;
        }
        break;
    }
    case Role::payload:
        keyOf(current().payload, current().payloadOverflow, Role::payloadValue, name);
        break;
    case Role::fields:
        keyOf(current().fields, current().fieldsOverflow, Role::fieldsValue, name);
        break;
    // Keys within a skipped container lead to skipped values, even when they bear a known name
    // such as "id".
    default:
        m_next = Role::skip;
        break;
    }
    return true;
}

}  // namespace sorvantik::server
