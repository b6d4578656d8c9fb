/*
 * Writes the data key and the session token as JSON and reads them back while keeping few buffers
 * that hold them. encode escapes both texts into one buffer sized in advance. decode lets
 * HandOverReader walk the plaintext once: read() moves m_at forward, fills dek and token and sets
 * the flags that decode checks afterwards. The reader's buffers are wiped in its destructor, so
 * this also happens when decode throws.
 */
#include "app/core/auth/web_login/web_login_hand_over.h"

#include "app/core/auth/web_login/web_login_error.h"
#include "packages/core/text/json_string.h"
#include "packages/crypto/secure_memory.h"

#include <QUtf8StringView>

#include <utility>

namespace sorvantik {

namespace {

// A JSON string as the compact dump writes it, appended without growing the buffer (the caller
// reserved room): a reallocation would leave the secret's first copy behind unwiped.
void appendSecretString(QByteArray& out, const QString& text)
{
    // toUtf8 makes another copy of the secret, which is wiped as soon as it has been escaped into
    // `out`.
    QByteArray utf8 = text.toUtf8();
    appendJsonString(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
    secureWipe(utf8);
}

}  // namespace

WebLoginHandOver::WebLoginHandOver(QString dek, QString authToken)
    : dek(std::move(dek))
    , authToken(std::move(authToken))
{
}

// Copies of a QString share one buffer, so a text is wiped only when no other copy still holds it.
WebLoginHandOver::~WebLoginHandOver()
{
    secureWipeIfSole(dek);
    secureWipeIfSole(authToken);
}

SecretBytes WebLoginHandOver::encode() const
{
    // The fixed parts take 22 bytes and the four quotes 4, so 32 covers them; texts of 44 and 60
    // characters reserve 32 + 18 · 104 = 1904 bytes.
    QByteArray out;
    // Six bytes per UTF-8 byte at most, three UTF-8 bytes per UTF-16 unit at most.
    out.reserve(32 + 18 * (dek.size() + authToken.size()));
    out += "{\"dek\":";
    appendSecretString(out, dek);
    out += ",\"auth_token\":";
    appendSecretString(out, authToken);
    out += '}';
    return SecretBytes(std::move(out));
}

namespace {

// Reads the hand-over's JSON object without a general parser, whose buffers would keep copies of
// the key and the token: the two texts are written once, into buffers wiped with the reader.
// Other members are checked and skipped; nesting is bounded.
class HandOverReader
{
public:
    explicit HandOverReader(QByteArrayView text)
        : m_in(text)
    {
    }
    ~HandOverReader()
    {
        secureWipe(dek);
        secureWipe(token);
        secureWipe(m_scratch);
    }
    HandOverReader(const HandOverReader&) = delete;
    HandOverReader& operator=(const HandOverReader&) = delete;

    // False when the text is no JSON; then nothing below counts.
    bool read()
    {
        skipSpace();
        const bool object = peek() == '{';
        // A top-level value other than an object is still checked as JSON, so decode can tell "no
        // JSON" from "incomplete": `[1]` reads true with isObject() false.
        if (!(object ? readObject() : skipValue(0))) {
            return false;
        }
        skipSpace();
        m_isObject = object;
        // Anything but white space after the value, as in `{} x`, makes the whole text invalid.
        return m_at == m_in.size();
    }
    bool isObject() const { return m_isObject; }

    QByteArray dek;
    QByteArray token;
    bool hasDek = false;
    bool hasToken = false;

private:
    static constexpr int kMaxDepth = 32;

    // '\0' stands for the end of the input; no token of the grammar matches it, so callers can
    // look ahead without a bounds check.
    char peek() const { return m_at < m_in.size() ? m_in[m_at] : '\0'; }
    void skipSpace()
    {
        while (m_at < m_in.size() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
            ++m_at;
        }
    }
    bool expect(char c)
    {
        skipSpace();
        if (peek() != c) {
            return false;
        }
        ++m_at;
        return true;
    }
    // Expects m_at on the opening brace. For a repeated key the last value counts:
    // {"dek":"a","dek":1} ends with hasDek false, because a value that is no string withdraws the
    // earlier one.
    bool readObject()
    {
        ++m_at;
        skipSpace();
        if (peek() == '}') {
            ++m_at;
            return true;
        }
        for (;;) {
            skipSpace();
            if (!readString(m_scratch) || !expect(':')) {
                return false;
            }
            skipSpace();
            QByteArray* target = nullptr;
            bool* seen = nullptr;
            if (m_scratch == "dek") {
                target = &dek;
                seen = &hasDek;
            } else if (m_scratch == "auth_token") {
                target = &token;
                seen = &hasToken;
            }
            if (target != nullptr && peek() == '"') {
                secureWipe(*target);
                if (!readString(*target)) {
                    return false;
                }
                *seen = true;
            } else {
                if (seen != nullptr) {
                    *seen = false;
                }
                // Depth 1, since this value already sits inside the top-level object.
                if (!skipValue(1)) {
                    return false;
                }
            }
            skipSpace();
            // A comma must be followed by another key, so `{"dek":"a",}` fails in readString at
            // the brace.
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            return expect('}');
        }
    }
    // Into `out`, which gets room for the longest possible text first: growing would leave
    // a copy behind.
    bool readString(QByteArray& out)
    {
        if (peek() != '"') {
            return false;
        }
        ++m_at;
        secureWipe(out);
        out.resize(0);
        out.reserve(m_in.size());
        while (m_at < m_in.size()) {
            const char c = m_in[m_at++];
            if (c == '"') {
                // Raw bytes were copied unchecked, so the finished text is validated here;
                // fromUtf8 in decode would otherwise put replacement characters in place of bad
                // bytes.
                return QUtf8StringView(out).isValidUtf8();
            }
            // JSON allows control characters inside a string only as escapes.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_in.size()) {
                return false;
            }
            const char e = m_in[m_at++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t code = 0;
                if (!hex4(code)) {
                    return false;
                }
                if (code >= 0xd800 && code <= 0xdbff) {
                    char32_t low = 0;
                    if (m_at + 1 >= m_in.size() || m_in[m_at] != '\\' || m_in[m_at + 1] != 'u') {
                        return false;
                    }
                    m_at += 2;
                    if (!hex4(low) || low < 0xdc00 || low > 0xdfff) {
                        return false;
                    }
                    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                } else if (code >= 0xdc00 && code <= 0xdfff) {
                    // A low half without a high half before it is no character.
                    return false;
                }
                appendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    // Shifts four hex digits into `code`, which must come in as zero: 00e9 gives 233.
    bool hex4(char32_t& code)
    {
        if (m_at + 4 > m_in.size()) {
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            const char h = m_in[m_at++];
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return false;
            }
            code = code * 16 + static_cast<char32_t>(digit);
        }
        return true;
    }
    // Splits the code point into six-bit groups behind a lead byte that tells the length: 0x20ac
    // becomes e2 82 ac.
    static void appendUtf8(QByteArray& out, char32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    // Checks a value and drops it. `depth` counts the containers around it; a value at depth 33 is
    // refused, so nested input cannot exhaust the stack through the recursion.
    bool skipValue(int depth)
    {
        if (depth > kMaxDepth) {
            return false;
        }
        skipSpace();
        const char c = peek();
        if (c == '"') {
            const bool ok = readString(m_scratch);
            // A skipped text may be confidential too, so it does not stay in m_scratch until the
            // next string.
            secureWipe(m_scratch);
            return ok;
        }
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_at;
            skipSpace();
            if (peek() == close) {
                ++m_at;
                return true;
            }
            for (;;) {
                if (c == '{') {
                    skipSpace();
                    if (!readString(m_scratch) || !expect(':')) {
                        return false;
                    }
                }
                if (!skipValue(depth + 1)) {
                    return false;
                }
                skipSpace();
                if (peek() == ',') {
                    ++m_at;
                    continue;
                }
                return expect(close);
            }
        }
        // Only the beginning is compared: `truex` passes here and fails in the caller, which finds
        // the x where a comma, a bracket or the end must be.
        for (const char* word : {"true", "false", "null"}) {
            const QByteArrayView literal(word);
            if (m_in.sliced(m_at).startsWith(literal)) {
                m_at += literal.size();
                return true;
            }
        }
        return skipNumber();
    }
    bool skipNumber()
    {
        const qsizetype begin = m_at;
        if (peek() == '-') {
            ++m_at;
        }
        const auto digits = [this] {
            const qsizetype from = m_at;
            while (peek() >= '0' && peek() <= '9') {
                ++m_at;
            }
            return m_at - from;
        };
        // A leading zero stands alone: in `01` the number ends after the 0, and the caller rejects
        // the 1.
        if (peek() == '0') {
            ++m_at;
        } else if (digits() == 0) {
            return false;
        }
        if (peek() == '.') {
            ++m_at;
            if (digits() == 0) {
                return false;
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-') {
                ++m_at;
            }
            if (digits() == 0) {
                return false;
            }
        }
        return m_at > begin;
    }

    QByteArrayView m_in;
    qsizetype m_at = 0;
    QByteArray m_scratch;
    bool m_isObject = false;
};

}  // namespace

WebLoginHandOver WebLoginHandOver::decode(const SecretBytes& plaintext)
{
    HandOverReader reader(plaintext.view());
    if (!reader.read()) {
        throw WebLoginError(QStringLiteral("Web-Login-Inhalt ist kein JSON"));
    }
    // The flags record presence, not content: an empty string counts as present.
    if (!reader.isObject() || !reader.hasDek || !reader.hasToken) {
        throw WebLoginError(QStringLiteral("Web-Login-Inhalt unvollständig"));
    }
    // Both texts are converted while the reader still lives; its destructor wipes the UTF-8
    // buffers afterwards.
    return WebLoginHandOver{QString::fromUtf8(reader.dek), QString::fromUtf8(reader.token)};
}

}  // namespace sorvantik
