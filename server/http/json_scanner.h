/*
 * Checks JSON text in one forward pass and reports what it finds as events. scan() sets a scanner
 * on the caller's bytes, and run() switches between wanting a value and standing behind one, with
 * one bit for each open container in place of recursion. Strings, names and numbers share the
 * buffer m_text, which the next one overwrites, so a handler must take what it needs before it
 * returns. Events already sent are not taken back when the text later proves invalid, so a
 * handler's result counts only once scan() has returned true.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>

namespace sorvantik::server {

// Reads JSON text and hands its events to a handler with nlohmann's SAX interface (null, boolean,
// number_integer, number_unsigned, number_float, string, start_object, key, end_object,
// start_array, end_array), by nlohmann's rules: the same texts are valid (UTF-8 checked, escapes
// and surrogate pairs, no leading zeros, nothing but blanks after the value, an integer beyond 64
// bits read as a number with a fraction, an infinite number refused) and give the same events.
// It reads a string in runs instead of byte by byte, and never recurses: the handler bounds the
// nesting. False for invalid text or as soon as the handler answers false.
class JsonScanner
{
public:
    template<typename Handler>
    static bool scan(std::string_view text, Handler& handler)
    {
        // A leading UTF-8 byte order mark is skipped, as nlohmann's parser skips it.
        if (text.starts_with("\xEF\xBB\xBF")) {
            text.remove_prefix(3);
        }
        JsonScanner scanner(text);
        return scanner.run(handler);
    }

private:
    // Keeps only pointers into the text, which must outlive the scan. No zero byte is expected at
    // the end, so a position is compared with m_end before it is read.
    explicit JsonScanner(std::string_view text)
        : m_at(text.data())
        , m_end(text.data() + text.size())
    {
    }

    void skipBlanks()
    {
        // Just the four blanks JSON knows; isspace() would also let through form feeds and
        // vertical tabs.
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    // Blanks are consumed even when c does not follow, but c itself only on a match, so a caller
    // may try '}' and then go on to read a name from the same place.
    bool take(char c)
    {
        skipBlanks();
        if (m_at != m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Does not look at what follows the word: "truex" passes here and is refused by run(), which
    // finds 'x' where a comma, a closing bracket or the end must be.
    bool literal(std::string_view word)
    {
        if (std::size_t(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word) {
            return false;
        }
        m_at += word.size();
        return true;
    }

    // Four hex digits of a \u escape.
    bool hex4(std::uint32_t& value)
    {
        if (m_end - m_at < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_at++;
            // Each digit moves the earlier ones up by four bits: "20AC" grows as 0x2, 0x20, 0x20A,
            // 0x20AC.
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= std::uint32_t(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= std::uint32_t(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= std::uint32_t(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // Expects a code point up to 0x10FFFF that is no surrogate; string() has sorted those out. For
    // example 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC. Code 0 adds a real zero byte, which
    // m_text holds like any other.
    void appendUtf8(std::uint32_t code)
    {
        if (code < 0x80) {
            m_text += char(code);
        } else if (code < 0x800) {
            m_text += char(0xC0 | (code >> 6));
            m_text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            m_text += char(0xE0 | (code >> 12));
            m_text += char(0x80 | ((code >> 6) & 0x3F));
            m_text += char(0x80 | (code & 0x3F));
        } else {
            m_text += char(0xF0 | (code >> 18));
            m_text += char(0x80 | ((code >> 12) & 0x3F));
            m_text += char(0x80 | ((code >> 6) & 0x3F));
            m_text += char(0x80 | (code & 0x3F));
        }
    }

    // One UTF-8 sequence of two to four bytes at m_at, as RFC 3629 allows it.
    bool multiByte()
    {
        // Through uint8_t because char may be signed, and bytes from 0x80 up would then compare as
        // negative.
        const auto byte = [&](std::ptrdiff_t i) { return std::uint8_t(m_at[i]); };
        const auto in = [](std::uint8_t value, std::uint8_t low, std::uint8_t high) {
            return value >= low && value <= high;
        };
        const std::uint8_t lead = byte(0);
        const std::ptrdiff_t left = m_end - m_at;
        int length = 0;
        // Stays false for leads that no branch takes: stray continuation bytes, C0 and C1
        // (overlong forms), and F5 upwards. In the branches the length test comes first, so a
        // sequence cut off at the end is not read past it.
        bool valid = false;
        if (in(lead, 0xC2, 0xDF)) {
            length = 2;
            valid = left >= 2 && in(byte(1), 0x80, 0xBF);
        } else if (in(lead, 0xE0, 0xEF)) {
            length = 3;
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would encode a surrogate.
            const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
            const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
            valid = left >= 3 && in(byte(1), low, high) && in(byte(2), 0x80, 0xBF);
        } else if (in(lead, 0xF0, 0xF4)) {
            length = 4;
            // After F0 a second byte below 90 would be overlong; after F4 one above 8F would lie
            // beyond 0x10FFFF.
            const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
            const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
            valid = left >= 4 && in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF);
        }
        if (!valid) {
            return false;
        }
        m_text.append(m_at, std::size_t(length));
        m_at += length;
        return true;
    }

    // A string after its opening quote, decoded into m_text.
    bool string()
    {
        m_text.clear();
        while (true) {
            // Plain ASCII is only stepped over and then appended in one go. The run may be empty,
            // as between two escapes in a row.
            const char* run = m_at;
            while (m_at != m_end) {
                const auto c = std::uint8_t(*m_at);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                    break;
                }
                ++m_at;
            }
            m_text.append(run, std::size_t(m_at - run));
            if (m_at == m_end) {
                return false;
            }
            const auto c = std::uint8_t(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            // Raw control characters are invalid inside a string; they must come as escapes.
            if (c < 0x20) {
                return false;
            }
            if (c >= 0x80) {
                if (!multiByte()) {
                    return false;
                }
                continue;
            }
            // An escape.
            if (++m_at == m_end) {
                return false;
            }
            switch (*m_at++) {
            case '"':
                m_text += '"';
                break;
            case '\\':
                m_text += '\\';
                break;
            case '/':
                m_text += '/';
                break;
            case 'b':
                m_text += '\b';
                break;
            case 'f':
                m_text += '\f';
                break;
            case 'n':
                m_text += '\n';
                break;
            case 'r':
                m_text += '\r';
                break;
            case 't':
                m_text += '\t';
                break;
            case 'u': {
                std::uint32_t code = 0;
                if (!hex4(code)) {
                    return false;
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // A high surrogate needs its low one at once.
                    std::uint32_t low = 0;
                    if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') {
                        return false;
                    }
                    m_at += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                        return false;
                    }
                    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    // A low surrogate without a high one before it stands for no character.
                    return false;
                }
                appendUtf8(code);
                break;
            }
            default:
                return false;
            }
        }
    }

    // Also the end of the road for any byte that starts no value: the ']' in "[1,]" arrives here
    // and fails for want of a digit. The caller has made sure that there is a byte to read.
    template<typename Handler>
    bool number(Handler& handler)
    {
        const char* start = m_at;
        const auto digit = [&] { return m_at != m_end && *m_at >= '0' && *m_at <= '9'; };
        const bool negative = *m_at == '-';
        if (negative) {
            ++m_at;
        }
        if (!digit()) {
            return false;
        }
        // Nothing more is taken after a leading zero, so "01" leaves the 1 behind for run() to
        // refuse.
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (digit()) {
                ++m_at;
            }
        }
        bool integer = true;
        if (m_at != m_end && *m_at == '.') {
            integer = false;
            ++m_at;
            if (!digit()) {
                return false;
            }
            while (digit()) {
                ++m_at;
            }
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integer = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-')) {
                ++m_at;
            }
            if (!digit()) {
                return false;
            }
            while (digit()) {
                ++m_at;
            }
        }
        // The copy gives strtod_l the terminating zero that the source text may lack, and
        // number_float the number as it was written.
        m_text.assign(start, std::size_t(m_at - start));
        if (integer) {
            // Counted in the negative range, which reaches one further.
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (const char* c = start + (negative ? 1 : 0); c != m_at && fits; ++c) {
                const auto value = std::uint64_t(*c - '0');
                // Tested before multiplying, so overflow is seen ahead of time: with
                // 1844674407370955161 so far, a 5 still fits (the 64-bit maximum) but a 6 does
                // not. The product may then wrap, but it is no longer used.
                fits = magnitude <= (std::numeric_limits<std::uint64_t>::max() - value) / 10;
                magnitude = magnitude * 10 + value;
            }
            if (fits && !negative) {
                return handler.number_unsigned(magnitude);
            }
            if (fits && magnitude <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1) {
                // Negating 9223372036854775808 directly would not work, as it has no positive
                // int64 form; one less is negated and the one taken off afterwards. Zero is set
                // apart because magnitude - 1 would wrap, so "-0" gives the integer 0.
                return handler.number_integer(magnitude == 0 ? 0 : -std::int64_t(magnitude - 1) - 1);
            }
        }
        // Read in the C locale, whatever the process's is.
        static const locale_t kC = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        const double value = ::strtod_l(m_text.c_str(), nullptr, kC);
        // A number too large for a double, such as 1e400, comes back infinite.
        if (!std::isfinite(value)) {
            return false;
        }
        return handler.number_float(value, m_text);
    }

    template<typename Handler>
    bool run(Handler& handler)
    {
        // Open containers: true for an object.
        std::vector<bool> open;
        // True while a value must come next. Closing a container leaves it false, since the
        // container is itself a finished value of the one around it.
        bool wantValue = true;
        while (true) {
            if (wantValue) {
                skipBlanks();
                if (m_at == m_end) {
                    return false;
                }
                switch (*m_at) {
                case '{':
                    ++m_at;
                    // nlohmann's mark for a size not known in advance.
                    if (!handler.start_object(std::size_t(-1))) {
                        return false;
                    }
                    // An empty object is closed on the spot and not pushed. This is the only place
                    // where '}' may stand instead of a name, so "{"a":1,}" fails in key().
                    if (take('}')) {
                        if (!handler.end_object()) {
                            return false;
                        }
                        wantValue = false;
                        continue;
                    }
                    open.push_back(true);
                    if (!key(handler)) {
                        return false;
                    }
                    // The name and colon are read and wantValue is still true, so the next round
                    // reads the member's value.
                    continue;
                case '[':
                    ++m_at;
                    if (!handler.start_array(std::size_t(-1))) {
                        return false;
                    }
                    if (take(']')) {
                        if (!handler.end_array()) {
                            return false;
                        }
                        wantValue = false;
                        continue;
                    }
                    open.push_back(false);
                    continue;
                case '"':
                    ++m_at;
                    if (!string() || !handler.string(m_text)) {
                        return false;
                    }
                    break;
                case 't':
                    if (!literal("true") || !handler.boolean(true)) {
                        return false;
                    }
                    break;
                case 'f':
                    if (!literal("false") || !handler.boolean(false)) {
                        return false;
                    }
                    break;
                case 'n':
                    if (!literal("null") || !handler.null()) {
                        return false;
                    }
                    break;
                default:
                    if (!number(handler)) {
                        return false;
                    }
                    break;
                }
                wantValue = false;
                continue;
            }
            // After a value.
            skipBlanks();
            if (open.empty()) {
                // The outermost value is complete; after blanks only the end of the text may
                // follow.
                return m_at == m_end;
            }
            if (m_at == m_end) {
                return false;
            }
            const char c = *m_at++;
            if (c == ',') {
                // In an object a comma must bring another name before the value, in an array the
                // value comes directly.
                if (open.back() && !key(handler)) {
                    return false;
                }
                wantValue = true;
            } else if (c == (open.back() ? '}' : ']')) {
                const bool object = open.back();
                open.pop_back();
                if (!(object ? handler.end_object() : handler.end_array())) {
                    return false;
                }
            } else {
                return false;
            }
        }
    }

    // A member's name and its colon; the value follows.
    template<typename Handler>
    bool key(Handler& handler)
    {
        // The order matters: the handler gets the name while m_text still holds it, before the
        // value overwrites it. The colon is checked after that event. Repeated names are passed on
        // as they come; the handler decides about them.
        return take('"') && string() && handler.key(m_text) && take(':');
    }

    const char* m_at;
    const char* m_end;
    // Handed to the handler as a modifiable string, which it may move from: string() and number()
    // both start it afresh.
    std::string m_text;
};

}  // namespace sorvantik::server
