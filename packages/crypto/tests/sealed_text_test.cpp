/*
 * Holds the hand-written text and byte routines to the results of simpler reference code. Joining
 * is compared with Qt's toBase64, decoding with decodeBase64Strict, and appendUtf8 with
 * QString::toUtf8, while splitting is checked against fixed texts. The sealed form is three Base64
 * parts with a colon between them. Buffers start with a few bytes already in them where appending
 * is tested, so overwriting would show up too.
 */
#include "packages/crypto/crypto_buffer.h"
#include "packages/crypto/sealed_text.h"
#include "packages/crypto/strict_base64.h"

#include "packages/core/app_error.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Copies by explicit size, so zero bytes inside the buffer are compared as well instead of ending
// the data.
QByteArray bytesOf(const CryptoBuffer& buffer)
{
    return QByteArray(buffer.constData(), buffer.size());
}

// What the text form was before it was written in one pass: three toBase64 arrays joined.
QString joinedByQt(const QByteArray& a, const QByteArray& b, const QByteArray& c)
{
    // A colon is not in the Base64 alphabet, so it can only be a separator here.
    return QString::fromLatin1(a.toBase64() + ':' + b.toBase64() + ':' + c.toBase64());
}

TEST(SealedTextTest, WritesWhatToBase64WritesForEveryRemainder)
{
    QByteArray bytes;
    // The body takes each length from 0 to 39, the header 0 to 9 and the middle part up to 12, so
    // all three meet every remainder modulo 3, which decides between no, one or two padding signs.
    for (int length = 0; length < 40; ++length) {
        const QByteArray header = bytes.left(length % 10);
        EXPECT_EQ(joinSealedText(header, bytes.left(12), bytes), joinedByQt(header, bytes.left(12), bytes)) << length;
        // Appended after the comparison, so a round sees exactly as many bytes as its length. The
        // values start at 200, 237 and then 274, which wraps to 18, so bytes with the high bit set
        // occur early.
        bytes.append(static_cast<char>(length * 37 + 200));
    }
}

TEST(SealedTextTest, SplitsIntoExactlyThreeParts)
{
    const auto parts = splitSealedText(u"AQ==:oKGi:");
    // An assertion that stops the test, because the lines below dereference the optional.
    ASSERT_TRUE(parts);
    EXPECT_EQ((*parts)[0], u"AQ==");
    EXPECT_EQ((*parts)[1], u"oKGi");
    EXPECT_TRUE((*parts)[2].isEmpty());
    // Exactly two colons are needed: these texts have none, one, three or four.
    for (const char16_t* bad : {u"", u"AQ==", u"AQ==:AAAA", u"a:b:c:", u"::::", u":::"}) {
        EXPECT_FALSE(splitSealedText(bad)) << QString::fromUtf16(bad).toStdString();
    }
    // Two colons alone are enough: all three parts may be empty.
    EXPECT_TRUE(splitSealedText(u"::"));
}

// The one-pass decoder must accept and refuse exactly what decodeBase64Strict does, with its message.
TEST(SealedTextTest, DecodesAsTheStrictDecoder)
{
    // Some pairs differ in a single rule: "AAB=" has a set bit among the two that the padding
    // leaves over, "AAE=" has none. The texts with letters outside ASCII are 4 or 8 UTF-16 units
    // long but 5 or 10 bytes in UTF-8, so a decoder that judges length and characters differently
    // would report another message.
    const QStringList inputs{QString(),
                             QStringLiteral("AAEC/w=="),
                             QStringLiteral("+/+/"),
                             QStringLiteral("AQ=="),
                             QStringLiteral("AAA="),
                             QStringLiteral("AB=="),
                             QStringLiteral("AAB="),
                             QStringLiteral("AAE="),
                             QStringLiteral("oKGio6Slpqeoqaqr"),
                             QStringLiteral("AAEC/w"),
                             QStringLiteral("AAEC_w=="),
                             QStringLiteral("AA EC/w=="),
                             QStringLiteral("AAEC/w=\n"),
                             QStringLiteral("A==="),
                             QStringLiteral("AA=A"),
                             QStringLiteral("=AAA"),
                             QStringLiteral("AAEC/w=A"),
                             QStringLiteral("===="),
                             QStringLiteral("AÄAA"),
                             QStringLiteral("AAA\u00e9"),
                             QStringLiteral("AAAA\u20acAAA")};
    for (const QString& input : inputs) {
        QString strictError;
        QByteArray strict;
        try {
            strict = decodeBase64Strict(input.toUtf8());
        } catch (const AppError& error) {
            strictError = error.message();
        }
        CryptoBuffer out;
        // One byte in front shows that decoding appends to the buffer and keeps what it holds.
        out.append("x", 1);
        QString error;
        try {
            decodeSealedPart(input, out);
        } catch (const AppError& caught) {
            error = caught.message();
        }
        EXPECT_EQ(error, strictError) << input.toStdString();
        // An empty message stands for success. For a refused input only the message is compared,
        // not what the buffer holds afterwards.
        if (strictError.isEmpty()) {
            EXPECT_EQ(bytesOf(out), 'x' + strict) << input.toStdString();
        }
    }
}

TEST(CryptoBufferTest, Utf8AsToUtf8WritesIt)
{
    // The 300 letters ä need 600 bytes, so space reckoned from the character count would be too
    // small. The last three texts hold half a surrogate pair: a high one before a letter, a high
    // one at the end and a low one at the start. Each must come out as toUtf8 writes it.
    const QStringList texts{QString(),
                            QStringLiteral("students.encrypted_first_name"),
                            QStringLiteral("Jörg-Ümit"),
                            QStringLiteral("Emoji 🎓 und 日本"),
                            QString(300, QChar(0x00e4)),
                            QString(QChar(0xd83c)) + QStringLiteral("mitte"),
                            QStringLiteral("ende") + QChar(0xd83c),
                            QString(QChar(0xdf93)) + QStringLiteral("x")};
    for (const QString& text : texts) {
        CryptoBuffer buffer;
        buffer.append("pre|", 4);
        appendUtf8(buffer, text);
        EXPECT_EQ(bytesOf(buffer), "pre|" + text.toUtf8()) << text.toStdString();
    }
}

}  // namespace
}  // namespace sorvantik
