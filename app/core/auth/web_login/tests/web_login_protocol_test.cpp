/*
 * Pins down the formats both ends of the web login have to agree on: the QR text, the sealed box,
 * the fingerprint, the handed-over content and the socket address. The tests compare exact text,
 * sizes and error messages, so a change to any of these shows up here. They work on values in
 * memory and open no connection. The failure cases also check that messages name the kind of error
 * without quoting the secret content.
 */
#include "app/core/auth/web_login/web_login_box.h"
#include "app/core/auth/web_login/web_login_error.h"
#include "app/core/auth/web_login/web_login_fingerprint.h"
#include "app/core/auth/web_login/web_login_hand_over.h"
#include "app/core/auth/web_login/web_login_qr_payload.h"
#include "app/core/auth/web_login/web_login_socket_address.h"
#include "packages/crypto/crypto_error.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Contains hex letters, which the upper-case row of the parser test depends on.
const QString kSid = QStringLiteral("0b6f4c1e-8d2a-4f3b-9c5d-7e1f2a3b4c5d");

TEST(WebLoginQrTest, ParsesOnlyCompletePayloadsWithALowerCaseUuid)
{
    struct Case
    {
        const char* name;
        QString text;
        bool valid;
    };
    const QString pub = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
    // Inserts the sid without JSON escaping, which is enough as long as no row uses quotes or
    // backslashes.
    const auto payload = [&pub](const QString& sid) {
        return QStringLiteral(R"({"sid":"%1","pubKey":"%2"})").arg(sid, pub);
    };
    // The sid later becomes the last part of the socket address, where a slash, "?", "#" or ".."
    // would change the target. That is why only a bare lower-case UUID passes. White space around
    // the JSON and unknown members are tolerated.
    const std::vector<Case> cases = {
        {"empty", QString(), false},
        {"blank", QStringLiteral("  \n "), false},
        {"notJson", QStringLiteral("sid=1&pubKey=2"), false},
        {"array", QStringLiteral(R"(["%1","%2"])").arg(kSid, pub), false},
        {"emptySid", payload(QString()), false},
        {"numberSid", QStringLiteral(R"({"sid":17,"pubKey":"%1"})").arg(pub), false},
        {"noPubKey", QStringLiteral(R"({"sid":"%1"})").arg(kSid), false},
        {"emptyPubKey", QStringLiteral(R"({"sid":"%1","pubKey":""})").arg(kSid), false},
        {"dotDot", payload(QStringLiteral("../x")), false},
        {"slash", payload(QStringLiteral("a/b")), false},
        {"query", payload(QStringLiteral("?")), false},
        {"fragment", payload(kSid + QStringLiteral("#x")), false},
        {"upperCaseUuid", payload(kSid.toUpper()), false},
        {"uuidWithTail", payload(kSid + QStringLiteral("/../../auth/logout")), false},
        {"valid", payload(kSid), true},
        {"blanksAndLineBreaks", QStringLiteral(" \n\t") + payload(kSid) + QStringLiteral("\r\n "), true},
        {"furtherMembers", QStringLiteral(R"({"v":2,"sid":"%1","pubKey":"%2","x":[1]})").arg(kSid, pub), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WebLoginQrPayload> parsed = parseWebLoginQr(c.text);
        // Has to be an ASSERT, because the parsed value is dereferenced next.
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(*parsed, (WebLoginQrPayload{kSid, pub}));
        }
    }
}

TEST(WebLoginQrTest, WritesCompactWithSidBeforePubKeyAndReadsItBack)
{
    // The parser accepts this four-character pubKey; a key of the wrong length is refused by
    // WebLoginBox::seal().
    const WebLoginQrPayload payload{kSid, QStringLiteral("cHVi")};
    const QString text = webLoginQrText(payload);
    EXPECT_EQ(text, QStringLiteral(R"({"sid":"%1","pubKey":"cHVi"})").arg(kSid));
    EXPECT_EQ(parseWebLoginQr(text), payload);
}

TEST(WebLoginBoxTest, TwoSealsOfOnePlaintextDifferAndBothOpen)
{
    const X25519KeyPair recipient = X25519::generateKeyPair();
    const QByteArray plaintext = QByteArrayLiteral(R"({"dek":"a2V5","auth_token":"eyJ.t.s"})");
    const WebLoginSealed first = WebLoginBox::seal(plaintext, recipient.publicKey);
    const WebLoginSealed second = WebLoginBox::seal(plaintext, recipient.publicKey);
    // Each seal makes its own sender key pair and nonce, so equal plaintexts cannot be recognized
    // by their boxes.
    EXPECT_NE(first.senderPublicKey, second.senderPublicKey);
    EXPECT_NE(first.wire, second.wire);
    EXPECT_EQ(first.senderPublicKey.size(), 32);
    // A 24-byte nonce, the ciphertext, which is as long as the plaintext, and a 16-byte tag: 37
    // bytes of plaintext make a wire of 77.
    EXPECT_EQ(first.wire.size(), 24 + plaintext.size() + 16);
    EXPECT_EQ(WebLoginBox::open(first.wire, first.senderPublicKey, recipient).bytes(), plaintext);
    EXPECT_EQ(WebLoginBox::open(second.wire, second.senderPublicKey, recipient).bytes(), plaintext);
}

TEST(WebLoginBoxTest, AChangedByteAnotherRecipientOrAShortWireFailsNamingOnlyTheKind)
{
    const X25519KeyPair recipient = X25519::generateKeyPair();
    const QByteArray plaintext = QByteArrayLiteral("geheimer Inhalt");
    const WebLoginSealed sealed = WebLoginBox::seal(plaintext, recipient.publicKey);
    // Returns the error message, or a null string if the box opens, which matches none of the
    // expected texts. Each failure is also checked for leaked plaintext.
    const auto failure = [&](const QByteArray& wire, const QByteArray& sender, const X25519KeyPair& pair) {
        try {
            WebLoginBox::open(wire, sender, pair);
        } catch (const WebLoginError& error) {
            EXPECT_FALSE(error.message().contains(QLatin1String("geheim")));
            return error.message();
        }
        return QString();
    };
    // Flips the lowest bit of one byte at a time over all 55 bytes (24 nonce, 15 ciphertext, 16
    // tag). Each position must fail with the same message, so the error does not tell which part
    // was changed.
    for (int i = 0; i < sealed.wire.size(); ++i) {
        QByteArray flipped = sealed.wire;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        ASSERT_EQ(failure(flipped, sealed.senderPublicKey, recipient),
                  QStringLiteral("Web-Login-Paket lässt sich nicht öffnen"))
            << i;
    }
    EXPECT_EQ(failure(sealed.wire, sealed.senderPublicKey, X25519::generateKeyPair()),
              QStringLiteral("Web-Login-Paket lässt sich nicht öffnen"));
    // At 54 bytes the wire still passes the length check; it fails because the last 16 bytes are
    // no longer the tag.
    EXPECT_EQ(failure(sealed.wire.left(sealed.wire.size() - 1), sealed.senderPublicKey, recipient),
              QStringLiteral("Web-Login-Paket lässt sich nicht öffnen"));
    EXPECT_EQ(failure(QByteArray(39, 'x'), sealed.senderPublicKey, recipient),
              QStringLiteral("Web-Login-Paket zu kurz"));
    // 40 bytes are long enough to split (an empty plaintext) and fail only at the tag.
    EXPECT_EQ(failure(QByteArray(40, 'x'), sealed.senderPublicKey, recipient),
              QStringLiteral("Web-Login-Paket lässt sich nicht öffnen"));
    // Sealing nothing gives exactly the shortest wire that open() accepts.
    EXPECT_EQ(WebLoginBox::seal({}, recipient.publicKey).wire.size(), 40);
}

TEST(WebLoginBoxTest, ARecipientKeyOfTheWrongLengthIsRefused)
{
    // seal() lets the CryptoError through, whereas open() turns it into a WebLoginError.
    EXPECT_THROW(WebLoginBox::seal("x", QByteArray(31, '\x09')), CryptoError);
}

TEST(WebLoginFingerprintTest, FormatsTheFirstEightDigestBytesAsFourFiveDigitNumbers)
{
    // Each pair of bytes is read as a big-endian number and padded to five digits: 0x1234 is 4660
    // and prints as 04660. The 24 bytes of 0x7f must have no influence.
    const QByteArray digest = QByteArray::fromHex("0001ffff00001234") + QByteArray(24, '\x7f');
    EXPECT_EQ(webLoginFingerprintOfDigest(digest), QStringLiteral("00001 - 65535 - 00000 - 04660"));
    // SHA-256 of 32 zero bytes begins 66 68 7a ad f8 62 bd 77.
    EXPECT_EQ(webLoginFingerprint(QByteArray(32, '\0')), QStringLiteral("26216 - 31405 - 63586 - 48503"));
}

TEST(WebLoginHandOverTest, EncodesDekBeforeTokenAndDecodesFailuresByKindOnly)
{
    const WebLoginHandOver handOver{QStringLiteral("a2V5"), QStringLiteral("eyJ.t.s")};
    const SecretBytes encoded = handOver.encode();
    // Compared byte for byte, so the order of the members is part of the format.
    EXPECT_EQ(encoded.bytes(), QByteArrayLiteral(R"({"dek":"a2V5","auth_token":"eyJ.t.s"})"));
    const WebLoginHandOver decoded = WebLoginHandOver::decode(encoded);
    EXPECT_EQ(decoded.dek, handOver.dek);
    EXPECT_EQ(decoded.authToken, handOver.authToken);

    struct Case
    {
        QByteArray plaintext;
        QString message;
    };
    // Text that does not parse, whether cut off or invalid UTF-8, is "kein JSON". Text that parses
    // but lacks a member, has one of the wrong type or is not an object is "unvollständig".
    for (const Case& c : {Case{R"({"dek":"GEHEIMERSCHLUESSEL","auth_token":)", "Web-Login-Inhalt ist kein JSON"},
                          Case{R"({"dek":"GEHEIMERSCHLUESSEL"})", "Web-Login-Inhalt unvollständig"},
                          Case{R"({"dek":"GEHEIMERSCHLUESSEL","auth_token":5})", "Web-Login-Inhalt unvollständig"},
                          Case{R"(["GEHEIMERSCHLUESSEL"])", "Web-Login-Inhalt unvollständig"},
                          Case{"\xff\xfe GEHEIMERSCHLUESSEL", "Web-Login-Inhalt ist kein JSON"}}) {
        SCOPED_TRACE(c.plaintext.toStdString());
        try {
            WebLoginHandOver::decode(SecretBytes(c.plaintext));
            ADD_FAILURE() << "decoded";
        } catch (const WebLoginError& error) {
            EXPECT_EQ(error.message(), c.message);
            // what() is checked besides message(), since a JSON parser's own error text may quote
            // its input.
            EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QLatin1String("GEHEIM")));
        }
    }
}

TEST(WebLoginSocketAddressTest, TurnsTheFirstHttpIntoWsAndAppendsTheSid)
{
    // Only "http" is replaced, so the "s" of https carries over and gives wss.
    EXPECT_EQ(webLoginSocketUrl(QUrl(QStringLiteral("https://konto.sorvantik.app")), QStringLiteral("s")),
              QUrl(QStringLiteral("wss://konto.sorvantik.app/auth/web-login/ws/s")));
    // The trailing slash of the base address must not lead to a double slash in the path.
    EXPECT_EQ(webLoginSocketUrl(QUrl(QStringLiteral("http://127.0.0.1:8123/")), kSid),
              QUrl(QStringLiteral("ws://127.0.0.1:8123/auth/web-login/ws/") + kSid));
}

}  // namespace
}  // namespace sorvantik
