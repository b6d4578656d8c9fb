#pragma once

#include <string_view>

namespace sorvantik {

// Appends UTF-8 text as a JSON string, quoted and escaped as nlohmann's compact dump() escapes it
// (", \ and control characters; everything else as it stands). Out is a std::string or a
// QByteArray: only `+=` is used, so a caller that reserved room sees no reallocation.
template<typename Out>
void appendJsonString(Out& out, std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;  // the start of the characters that go as they stand
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) {
            continue;
        }
        out += utf8.substr(run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += kHex[(c >> 4) & 0x0f];
            out += kHex[c & 0x0f];
        }
    }
    out += utf8.substr(run);
    out += '"';
}

}  // namespace sorvantik
