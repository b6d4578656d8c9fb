/*
 * Pins down how DataEncryptionService seals and opens values, through its public calls. A fixture
 * makes a service with the common test key, and two helpers take cipher texts apart and put them
 * together from raw bytes, so that single parts can be damaged or swapped. Round trips, fixed
 * cipher texts, the order of checks, number texts, envelopes and key handling are covered in turn.
 * Expected failures are compared by outcome type and, where it matters, by message, so rewording a
 * message in the service breaks tests here.
 */
#include "packages/crypto/primitives/aes_gcm.h"
#include "packages/crypto/crypto_error.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/tests/test_key.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <tuple>

namespace sorvantik {
namespace {

// The context most tests seal under. Its record id and field are bound to the cipher text, so
// opening with another context must fail.
const FieldCryptoContext kName{QStringLiteral("student-1"), FieldId(QStringLiteral("students.encrypted_first_name"))};

// A cipher text made by hand: Base64 parts from raw header, nonce and sealed bytes.
QString assemble(const QByteArray& header, const QByteArray& nonce, const QByteArray& sealed)
{
    // Encodes with Qt instead of joinSealedText, so the texts do not depend on the code they are
    // fed to. An empty array gives an empty part.
    return QString::fromLatin1(header.toBase64() + ':' + nonce.toBase64() + ':' + sealed.toBase64());
}

// Qt's default decoding skips invalid characters, so this fits well-formed cipher texts only and
// proves nothing about strictness.
QList<QByteArray> partsOf(const QString& cipherText)
{
    QList<QByteArray> parts;
    for (const QString& part : cipherText.split(QLatin1Char(':'))) {
        parts.append(QByteArray::fromBase64(part.toLatin1()));
    }
    return parts;
}

class DataEncryptionServiceTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so no service is carried over from one to the
    // next.
    DataEncryptionService service{testKey()};
};

TEST_F(DataEncryptionServiceTest, KeyIdIsTheHmacPrefixOfTheKey)
{
    // HMAC-SHA256(key, "sorvantik:dek-id:v1" 0x01), first 8 bytes, for the key 00 01 … 1f.
    EXPECT_EQ(service.keyId(), QStringLiteral("6a2dec554ca94310"));
    // A service made from a single key accepts just that key's id.
    EXPECT_EQ(service.acceptedKeyIds(), QSet<QString>{service.keyId()});
}

TEST_F(DataEncryptionServiceTest, FieldValuesRoundTrip)
{
    // Covers an empty value, multi-byte characters, the separators ":" and "|" inside a value, a
    // surrogate pair and a longer text.
    const QStringList values{QString(), QStringLiteral("Jörg-Ümit"), QStringLiteral("a:b|c"),
                             QStringLiteral("Emoji 🎓 und 日本"), QString(300, QLatin1Char('x'))};
    for (const QString& value : values) {
        const QString cipherText = service.encryptField(value, kName);
        EXPECT_EQ(service.decryptField(cipherText, kName), value);
        // 12 + 1 + 16 + 1 + 4 × ceil((n + 16) / 3) characters for n UTF-8 bytes.
        const auto n = value.toUtf8().size();
        // Adding 2 before the integer division rounds up. The empty value seals to 16 bytes, so 24
        // characters and 54 in all; "Jörg-Ümit" has 11 UTF-8 bytes, so 27 sealed, 36 characters
        // and 66 in all.
        EXPECT_EQ(cipherText.size(), 12 + 1 + 16 + 1 + 4 * ((n + 16 + 2) / 3)) << value.toStdString();
    }
}

// Cipher texts made outside this code base (AES-256-GCM, key 00 01 … 1f, nonce a0 … ab) from the
// written format: the associated data is the base bytes followed by the header.
TEST_F(DataEncryptionServiceTest, OpensCipherTextsOfTheWrittenFormat)
{
    // Round trips would still pass if sealing and opening changed together; these fixed texts
    // would not open any more, as stored ones would not.
    EXPECT_EQ(service.decryptField(QStringLiteral("AWot7FVMqUMQ:oKGio6Slpqeoqaqr:rNvKXyLHtJCj9LdyWiCxOMlNAt76"), kName),
              QStringLiteral("Jörg"));
    // Here the header is "AQ==", the single byte 01, and the purpose is given by the context
    // instead of a record and field.
    const std::vector<std::tuple<QString, EnvelopeContext, QByteArray>> envelopes{
        {QStringLiteral("AQ==:oKGio6Slpqeoqaqr:gnwYSSGvZtsGAeO3Yx6kuhTIPXT20yYI+GpC4hvPEWWhqwpZZ61VGUQx7+lpBuHx"),
         EnvelopeContext::dekWrapV1, QByteArray(32, 'd')},
        {QStringLiteral("AQ==:oKGio6Slpqeoqaqr:lmgMXTW7cs8SFfejdwqwrgDcKWDixzIc7H5W9g/bBXHeLrKfffEsr5G0HwKAbmm0"),
         EnvelopeContext::pinWrapV1, QByteArray(32, 'p')},
    };
    for (const auto& [text, context, bytes] : envelopes) {
        EXPECT_EQ(service.decryptEnvelope(text, context), bytes) << text.toStdString();
    }
}

TEST_F(DataEncryptionServiceTest, EveryEncryptionDrawsAFreshNonce)
{
    const QString a = service.encryptField(QStringLiteral("Anna"), kName);
    const QString b = service.encryptField(QStringLiteral("Anna"), kName);
    EXPECT_NE(a, b);
    // Compares the nonces themselves, so the difference is known to come from there and not only
    // from the cipher text as a whole.
    EXPECT_NE(partsOf(a)[1], partsOf(b)[1]);
}

// Enough encryptions that many nonces hold a zero byte (about one in 20 does): each must be used and
// written whole.
TEST_F(DataEncryptionServiceTest, EveryNonceIsUsedWhole)
{
    // A 12-byte nonce holds a zero byte with probability 1 - (255/256)^12, about 4.6 percent, so
    // 300 rounds meet around 14 of them. Code that took the nonce for a zero-terminated string
    // would cut those short.
    for (int i = 0; i < 300; ++i) {
        const QString value = QStringLiteral("Note %1").arg(i);
        const QString cipherText = service.encryptField(value, kName);
        ASSERT_EQ(partsOf(cipherText)[1].size(), 12);
        ASSERT_EQ(service.decryptField(cipherText, kName), value);
    }
}

// The cipher is keyed for the thread that made the service; another thread gets its own and both
// read each other's cipher texts.
TEST_F(DataEncryptionServiceTest, WorksFromAnotherThread)
{
    const QString mine = service.encryptField(QStringLiteral("Anna"), kName);
    QString theirs;
    QString readThere;
    // The lambda writes to locals by reference, so they must outlive the thread and stay unread
    // until join returns. Expectations are checked after that, on the test's own thread.
    std::thread other([&] {
        theirs = service.encryptField(QStringLiteral("Berta"), kName);
        readThere = service.decryptField(mine, kName);
    });
    other.join();
    EXPECT_EQ(readThere, QStringLiteral("Anna"));
    EXPECT_EQ(service.decryptField(theirs, kName), QStringLiteral("Berta"));
}

TEST_F(DataEncryptionServiceTest, FieldHeaderCarriesVersionAndKeyId)
{
    const QList<QByteArray> parts = partsOf(service.encryptField(QStringLiteral("Anna"), kName));
    ASSERT_EQ(parts.size(), 3);
    // The header is the version byte 01 and the 8 bytes of the key id: "01" and 16 hex digits, 9
    // bytes.
    EXPECT_EQ(parts[0].toHex(), "01" + service.keyId().toLatin1());
    EXPECT_EQ(parts[1].size(), 12);
    // GCM keeps the length of the plain text: 4 bytes for "Anna" and the 16-byte tag.
    EXPECT_EQ(parts[2].size(), 4 + 16);
}

TEST_F(DataEncryptionServiceTest, MisplacedOrDamagedCipherTextsOpenAsCorrupt)
{
    const QString cipherText = service.encryptField(QStringLiteral("Anna"), kName);
    QList<QByteArray> parts = partsOf(cipherText);
    QByteArray flipped = parts[2];
    // One changed bit is enough for the tag to fail. The write detaches the copy, so parts[2]
    // stays intact for the cases below.
    flipped[0] = static_cast<char>(flipped[0] ^ 0x01);

    // Each of the two contexts differs from kName in one respect, the record or the column, so
    // each binding is tested by itself.
    const FieldCryptoContext otherRecord{QStringLiteral("student-2"), kName.field};
    const FieldCryptoContext otherColumn{kName.recordId,
                                         FieldId(QStringLiteral("students"), QStringLiteral("encrypted_last_name"))};
    // After the two wrong contexts come a flipped bit, a nonce of 8 bytes, a sealed part one byte
    // shorter than the tag, an empty one, a character outside the alphabet, and "AQ=", whose
    // length is no multiple of 4.
    const std::vector<std::pair<QString, FieldCryptoContext>> cases{
        {cipherText, otherRecord},
        {cipherText, otherColumn},
        {assemble(parts[0], parts[1], flipped), kName},
        {assemble(parts[0], parts[1].left(8), parts[2]), kName},
        {assemble(parts[0], parts[1], parts[2].left(15)), kName},
        {assemble(parts[0], parts[1], {}), kName},
        {cipherText.left(cipherText.size() - 1) + QLatin1Char('!'), kName},
        {QStringLiteral("AQ=:AAAA:AAAA"), kName},
    };
    for (const auto& [text, context] : cases) {
        const DecryptOutcome outcome = service.tryDecryptField(text, context);
        // The trying call reports the outcome as a value, the plain one throws; both must refuse
        // the same texts.
        EXPECT_TRUE(std::holds_alternative<DecryptCorrupt>(outcome)) << text.toStdString();
        EXPECT_THROW(service.decryptField(text, context), DecryptFailure);
    }
}

TEST_F(DataEncryptionServiceTest, OtherKeyOpensAsForeignWithoutRunningTheCipher)
{
    const DataEncryptionService other(testKey(1));
    const QString cipherText = other.encryptField(QStringLiteral("Anna"), kName);
    const DecryptOutcome outcome = service.tryDecryptField(cipherText, kName);
    ASSERT_TRUE(std::holds_alternative<DecryptForeignKey>(outcome));
    // The outcome names the key the text was sealed with, which a caller cannot learn from a mere
    // failure.
    EXPECT_EQ(std::get<DecryptForeignKey>(outcome).keyId, other.keyId());

    // The key id decides before any authentication: a damaged body still reads as foreign.
    QList<QByteArray> parts = partsOf(cipherText);
    // Two bytes are shorter than the tag, so the cipher could only have called this corrupt.
    const DecryptOutcome damaged = service.tryDecryptField(assemble(parts[0], parts[1], "xx"), kName);
    EXPECT_TRUE(std::holds_alternative<DecryptForeignKey>(damaged));

    try {
        service.decryptField(cipherText, kName);
        // Reached only when nothing was thrown; without it a successful decryption would pass
        // unnoticed.
        FAIL() << "no DecryptFailure";
    } catch (const DecryptFailure& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("DecryptFailure: fremder Schlüssel (%1)").arg(other.keyId()));
    }
}

// The order of checks: part count, Base64, header length, version, key id, cipher.
TEST_F(DataEncryptionServiceTest, OrderOfChecks)
{
    // Right in length and otherwise arbitrary: the hand-made cases are meant to fail at or before
    // the tag.
    const QByteArray nonce(12, 'n');
    const QByteArray keyIdBytes = QByteArray::fromHex(service.keyId().toLatin1());
    const QString valid = service.encryptField(QStringLiteral("x"), kName);
    // The same bytes written with a set spare bit before the padding (17 bytes end in one "=").
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QString respelled = valid;
    ASSERT_TRUE(respelled.endsWith(QLatin1String("=")) && !respelled.endsWith(QLatin1String("==")));
    // The text ends in a single "=", so the character before it sits two from the end.
    const qsizetype last = respelled.size() - 2;
    // That character carries four data bits and two spare zero bits, so its index is a multiple of
    // 4 and "| 1" sets a spare one: "A" (0) would become "B" (1). The decoded bytes stay the same,
    // yet the text must be refused.
    respelled[last] = alphabet[alphabet.indexOf(respelled[last]) | 1];
    struct Case
    {
        QString text;
        DecryptOutcome expected;
    };
    // Some cases fail two checks at once and so show which comes first. Version 2 in a one-byte
    // header is reported as a wrong header length, but with nine bytes as unsupported version 2.
    // Version 0 with a zero key id is unsupported, not foreign. The last case passes everything up
    // to the cipher and fails at the tag.
    const std::vector<Case> cases{
        {QString(), DecryptUnsupportedFormat{0}},
        {QStringLiteral("AQ==:AAAA"), DecryptUnsupportedFormat{0}},
        {valid + QStringLiteral(":AAAA"), DecryptUnsupportedFormat{0}},
        {QStringLiteral("no-base64"), DecryptUnsupportedFormat{0}},
        {QStringLiteral("A:B:C"), DecryptCorrupt{}},
        {QStringLiteral("%1:%2:%3").arg(QStringLiteral("AQ"), QStringLiteral("AAAA"), QStringLiteral("AAAA")),
         DecryptCorrupt{}},
        {assemble(QByteArray(1, '\x01'), nonce, QByteArray(16, 't')),
         DecryptCorrupt{QStringLiteral("Kopf-Länge 1, erwartet 9")}},
        // An empty part is no Base64 of anything: the text is corrupt before its header is read.
        {assemble({}, nonce, QByteArray(16, 't')), DecryptCorrupt{QStringLiteral("Kein gültiges Base64 (leer)")}},
        {assemble('\x01' + keyIdBytes, nonce, {}), DecryptCorrupt{QStringLiteral("Kein gültiges Base64 (leer)")}},
        {respelled, DecryptCorrupt{QStringLiteral("Kein gültiges Base64 (Länge 24)")}},
        {assemble(QByteArray(1, '\x02'), nonce, QByteArray(16, 't')),
         DecryptCorrupt{QStringLiteral("Kopf-Länge 1, erwartet 9")}},
        {assemble('\x02' + keyIdBytes, nonce, QByteArray(16, 't')), DecryptUnsupportedFormat{2}},
        {assemble('\x00' + QByteArray(8, '\0'), nonce, QByteArray(16, 't')), DecryptUnsupportedFormat{0}},
        {assemble('\x01' + QByteArray(8, '\x7f'), nonce, QByteArray(16, 't')),
         DecryptForeignKey{QStringLiteral("7f7f7f7f7f7f7f7f")}},
        {assemble('\x01' + keyIdBytes, nonce, QByteArray(16, 't')), DecryptCorrupt{}},
    };
    for (const Case& c : cases) {
        const DecryptOutcome outcome = service.tryDecryptField(c.text, kName);
        // Stops the test on a mismatch, because std::get below throws when the variant holds
        // another type.
        ASSERT_EQ(outcome.index(), c.expected.index()) << c.text.toStdString();
        if (const auto* expected = std::get_if<DecryptUnsupportedFormat>(&c.expected)) {
            EXPECT_EQ(std::get<DecryptUnsupportedFormat>(outcome).version, expected->version);
        }
        if (const auto* expected = std::get_if<DecryptForeignKey>(&c.expected)) {
            EXPECT_EQ(std::get<DecryptForeignKey>(outcome).keyId, expected->keyId);
        }
        // An expected DecryptCorrupt with an empty cause checks the type only.
        if (const auto* expected = std::get_if<DecryptCorrupt>(&c.expected); expected && !expected->cause.isEmpty()) {
            EXPECT_EQ(std::get<DecryptCorrupt>(outcome).cause, expected->cause);
        }
    }
}

TEST_F(DataEncryptionServiceTest, MalformedUtf8DecodesWithReplacementCharacters)
{
    const QByteArray header = '\x01' + QByteArray::fromHex(service.keyId().toLatin1());
    const QByteArray nonce(12, 'n');
    // encryptField takes a QString and so cannot be handed malformed bytes; sealing directly can.
    // The associated data must be the context's bytes followed by the header, or the tag would not
    // verify.
    const QByteArray sealed = AesGcm::seal(testKey(), nonce,
                                           QByteArray("a\xff"
                                                      "b"),
                                           kName.aad() + header);
    // The byte ff never occurs in valid UTF-8. It becomes U+FFFD, and its neighbours survive.
    EXPECT_EQ(service.decryptField(assemble(header, nonce, sealed), kName), QStringLiteral("a\uFFFDb"));
}

TEST_F(DataEncryptionServiceTest, NumberForms)
{
    // Whole numbers keep a ".0", and 0.1 + 0.2 shows that enough digits are written to get the
    // same double back. The pairs around 1e21 and 1e-6 mark where the plain form gives way to an
    // exponent: 123456789012345680000.0 is still plain and 1e+21 is not, 0.000001 is plain and
    // 1e-7 is not.
    const std::vector<std::pair<double, QString>> cases{
        {2, QStringLiteral("2.0")},
        {1.75, QStringLiteral("1.75")},
        {-0.5, QStringLiteral("-0.5")},
        {0.1 + 0.2, QStringLiteral("0.30000000000000004")},
        {100, QStringLiteral("100.0")},
        {1e21, QStringLiteral("1e+21")},
        {1.5e300, QStringLiteral("1.5e+300")},
        {123456789012345680000.0, QStringLiteral("123456789012345680000.0")},
        {0.000001, QStringLiteral("0.000001")},
        {1e-7, QStringLiteral("1e-7")},
        {0, QStringLiteral("0.0")},
        {-0.0, QStringLiteral("-0.0")},
        {INFINITY, QStringLiteral("Infinity")},
        {-INFINITY, QStringLiteral("-Infinity")},
    };
    for (const auto& [number, text] : cases) {
        const std::optional<QString> cipherText = service.encryptFieldDouble(number, kName);
        ASSERT_TRUE(cipherText);
        EXPECT_EQ(service.decryptField(*cipherText, kName), text);
        const std::optional<double> back = service.decryptFieldDouble(cipherText, kName);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, number) << text.toStdString();
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(*back), std::signbit(number));
    }
    // NaN is unequal even to itself and would fail the comparison in the loop.
    const std::optional<double> nan = service.decryptFieldDouble(service.encryptFieldDouble(NAN, kName), kName);
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));

    // No value stays no value in both directions, and an empty cipher text counts as none here,
    // while tryDecryptField reports it as an unsupported format.
    EXPECT_FALSE(service.encryptFieldDouble(std::nullopt, kName));
    EXPECT_FALSE(service.decryptFieldDouble(std::nullopt, kName));
    EXPECT_FALSE(service.decryptFieldDouble(QString(), kName));
    // This text decrypts well but is no number, hence FormatException; "kaputt" below fails
    // earlier, in decryption, hence DecryptFailure.
    EXPECT_THROW(service.decryptFieldDouble(service.encryptField(QStringLiteral("zwei"), kName), kName),
                 FormatException);
    EXPECT_EQ(service.decryptFieldDouble(service.encryptField(QStringLiteral(" 12 "), kName), kName), 12.0);
    EXPECT_THROW(service.decryptFieldDouble(QStringLiteral("kaputt"), kName), DecryptFailure);
}

// What a decrypted number text may look like: sign, digits with an optional point, an exponent; ASCII
// digits only, nothing around it but blanks.
TEST_F(DataEncryptionServiceTest, ANumberFieldReadsOnlyPlainNumberTexts)
{
    // An empty optional marks a text that must be refused. Accepted are a point without digits on
    // one side, leading zeros and blanks around the number; refused are a lone sign or point, an
    // exponent without digits, hexadecimal, a decimal comma, inner blanks and digits of other
    // scripts.
    const QList<std::pair<QString, std::optional<double>>> cases{
        {QStringLiteral("1."), 1.0},
        {QStringLiteral(".5"), 0.5},
        {QStringLiteral("+2e3"), 2000.0},
        {QStringLiteral("-1.25E-2"), -0.0125},
        {QStringLiteral("007"), 7.0},
        {QStringLiteral("\t3.5\n"), 3.5},
        {QStringLiteral("."), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("1e"), std::nullopt},
        {QStringLiteral("1e+"), std::nullopt},
        {QStringLiteral("e5"), std::nullopt},
        {QStringLiteral("1.2.3"), std::nullopt},
        {QStringLiteral("0x10"), std::nullopt},
        {QStringLiteral("1,5"), std::nullopt},
        {QStringLiteral("2 3"), std::nullopt},
        {QString::fromUtf8("\u0661\u0662"), std::nullopt},
        {QString::fromUtf8("\uff11"), std::nullopt},
    };
    for (const auto& [text, number] : cases) {
        const QString cipherText = service.encryptField(text, kName);
        if (number) {
            // Compares doubles exactly: reading must give the same value as the literal in the
            // table.
            EXPECT_EQ(service.decryptFieldDouble(cipherText, kName), number) << text.toStdString();
        } else {
            EXPECT_THROW(service.decryptFieldDouble(cipherText, kName), FormatException) << text.toStdString();
        }
    }
}

TEST_F(DataEncryptionServiceTest, EnvelopesCarryNoKeyIdAndAreBoundToTheirPurpose)
{
    const QByteArray dek(32, 'd');
    const QString wrapped = service.encryptEnvelope(dek, EnvelopeContext::dekWrapV1);
    // An envelope's header is the version byte alone, one byte against the nine of a field.
    EXPECT_EQ(partsOf(wrapped)[0], QByteArray(1, '\x01'));
    EXPECT_EQ(service.decryptEnvelope(wrapped, EnvelopeContext::dekWrapV1), dek);

    // Turns the exception into its outcome, so refusals can be compared like those of
    // tryDecryptField. DecryptOk stands for a call that did not throw.
    const auto outcomeOf = [&](const QString& text, EnvelopeContext context) -> DecryptOutcome {
        try {
            service.decryptEnvelope(text, context);
        } catch (const DecryptFailure& failure) {
            return failure.outcome();
        }
        return DecryptOk{};
    };
    EXPECT_TRUE(std::holds_alternative<DecryptCorrupt>(outcomeOf(wrapped, EnvelopeContext::pinWrapV1)));
    // With no key id in the header a foreign key cannot be recognised: the tag fails and the
    // envelope reads as corrupt, where a field would read as foreign.
    const DataEncryptionService otherKey(testKey(1));
    EXPECT_TRUE(std::holds_alternative<DecryptCorrupt>(
        outcomeOf(otherKey.encryptEnvelope(dek, EnvelopeContext::dekWrapV1), EnvelopeContext::dekWrapV1)));

    // A field cipher text (9-byte header) is refused as an envelope.
    const DecryptOutcome field =
        outcomeOf(service.encryptField(QStringLiteral("x"), kName), EnvelopeContext::dekWrapV1);
    ASSERT_TRUE(std::holds_alternative<DecryptCorrupt>(field));
    // The cause shows that the header length stopped it, before the cipher was tried.
    EXPECT_EQ(std::get<DecryptCorrupt>(field).cause, QStringLiteral("Kopf-Länge 9, erwartet 1"));
    EXPECT_TRUE(std::holds_alternative<DecryptUnsupportedFormat>(outcomeOf(QString(), EnvelopeContext::dekWrapV1)));
}

TEST_F(DataEncryptionServiceTest, CheckValueIsSealedUnderTheCanaryLabelWithKeyId)
{
    const QString check = service.encryptEnvelopeString();
    const QList<QByteArray> parts = partsOf(check);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].toHex(), "01" + service.keyId().toLatin1());
    // Opens the check value with the cipher itself, which ties the test to the exact associated
    // data: the label followed by the 9-byte header.
    const QByteArray marker = AesGcm::open(testKey(), parts[1], parts[2], "sorvantik:canary:v1" + parts[0]);
    EXPECT_EQ(marker.size(), 15);
    // Check values are sealed under a new nonce too, so two of them cannot be compared as texts.
    EXPECT_NE(check, service.encryptEnvelopeString());
}

TEST(DataEncryptionServiceKeyTest, RefusesKeysThatAreNot32Bytes)
{
    // Besides the empty key and the 16 bytes of AES-128, the lengths on both sides of 32 catch a
    // check that is off by one.
    for (int length : {0, 16, 31, 33}) {
        try {
            DataEncryptionService service{QByteArray(length, 'k')};
            FAIL() << length;
        } catch (const CryptoError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("DEK must be exactly 32 bytes for AES-256"));
        }
    }
    try {
        // Valid Base64 for too short a key: fromBase64 reports the length as FormatException,
        // where the constructor throws CryptoError.
        DataEncryptionService::fromBase64(QString::fromLatin1(QByteArray(16, 'k').toBase64()));
        FAIL();
    } catch (const FormatException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid DEK length. Expected 32 bytes, got 16."));
    }
    EXPECT_THROW(DataEncryptionService::fromBase64(QStringLiteral("not base64!")), FormatException);

    // The service wipes its own copy of the key, never the caller's.
    const QByteArray callerKey = testKey();
    {
        // Destroyed at the end of this block. QByteArray copies share their buffer, so a service
        // that wiped a shared one in place would leave zeroes in callerKey.
        const DataEncryptionService scoped(callerKey);
    }
    EXPECT_EQ(callerKey, testKey());

    const DataEncryptionService fromText = DataEncryptionService::fromBase64(QString::fromLatin1(testKey().toBase64()));
    // Both ways of passing in the same key must lead to the same key id.
    EXPECT_EQ(fromText.keyId(), QStringLiteral("6a2dec554ca94310"));
}

}  // namespace
}  // namespace sorvantik
