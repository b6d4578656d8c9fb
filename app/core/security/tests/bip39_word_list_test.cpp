/*
 * Pins the BIP-39 code from both ends: the bundled English list must match a fixed hash, and known
 * entropy must turn into known phrases that are then accepted as valid. A further test feeds in
 * phrases that must be refused. A word stands for its index in the list, so one changed or moved
 * word would also change phrases, and a failing hash explains failing vectors.
 */
#include "app/core/security/bip39_word_list.h"

#include "packages/core/app_error.h"
#include "packages/crypto/primitives/sha256.h"

#include <QFile>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(Bip39WordListTest, ShipsTheStandardEnglishList)
{
    QFile file(QStringLiteral(":/sorvantik/bip39/english.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // SHA-256 of the published english.txt.
    EXPECT_EQ(sha256(file.readAll()).toHex(), "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
    const QStringList& words = Bip39WordList::words();
    // 2048 is 2 to the power of 11, so each word carries 11 bits. The assertion stops the test
    // here because first() and last() need a list that is not empty.
    ASSERT_EQ(words.size(), 2048);
    EXPECT_EQ(words.first(), QStringLiteral("abandon"));
    EXPECT_EQ(words.last(), QStringLiteral("zoo"));
}

// Reference vectors of the BIP-39 specification (128-bit entropy).
TEST(Bip39WordListTest, ReferenceVectorsFromEntropyToWords)
{
    // The checksum adds one bit for every 32 bits of entropy. 16 bytes give 128 + 4 = 132 bits,
    // which is 12 words; the 32 bytes of the last entry give 256 + 8 = 264 bits, which is 24
    // words.
    const std::vector<std::pair<QByteArray, QString>> vectors{
        {"00000000000000000000000000000000",
         QStringLiteral(
             "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about")},
        {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
         QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow")},
        {"80808080808080808080808080808080",
         QStringLiteral("letter advice cage absurd amount doctor acoustic avoid letter advice cage above")},
        {"ffffffffffffffffffffffffffffffff", QStringLiteral("zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong")},
        {"9e885d952ad362caeb4efe34a8e91bd2",
         QStringLiteral("ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic")},
        {"c0ba5a8e914111210f2bd131f3d5e08d",
         QStringLiteral("scheme spot photo card baby mountain device kick cradle pact join borrow")},
        {"f30f8c1da665478f49b001d94c5fc452",
         QStringLiteral("vessel ladder alter error federal sibling chat ability sun glass valve picture")},
        {"0000000000000000000000000000000000000000000000000000000000000000",
         QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                        "abandon art")},
    };
    for (const auto& [entropy, words] : vectors) {
        EXPECT_EQ(Bip39WordList::phraseFromEntropy(QByteArray::fromHex(entropy)), words);
        EXPECT_TRUE(Bip39WordList::isValidPhrase(words)) << words.toStdString();
    }
    // 15 bytes are 120 bits, not a multiple of 32, so they must be refused rather than padded.
    EXPECT_THROW(Bip39WordList::phraseFromEntropy(QByteArray(15, '\0')), ArgumentError);
}

TEST(Bip39WordListTest, RejectsPhrasesThatAreNotValid)
{
    // The trailing blank is part of the string, so eleven repeats plus a final word make twelve
    // words with single blanks between them.
    const QString abandon = QStringLiteral("abandon ");
    const QStringList invalid{
        QString(),
        abandon.repeated(11) + QStringLiteral("abandon"),                      // checksum
        abandon.repeated(10) + QStringLiteral("about"),                        // eleven words
        abandon.repeated(11) + QStringLiteral("abcdef"),                       // not in the list
        abandon.repeated(11) + QStringLiteral("About"),                        // not normalised here
        abandon.repeated(11) + QStringLiteral(" about"),                       // double blank
        QStringLiteral(" ") + abandon.repeated(11) + QStringLiteral("about"),  // leading blank
        abandon.repeated(26) + QStringLiteral("abandon"),                      // 27 words
    };
    for (const QString& phrase : invalid) {
        EXPECT_FALSE(Bip39WordList::isValidPhrase(phrase)) << phrase.toStdString();
    }
    // Word counts other than twelve are valid phrases as long as the checksum fits.
    EXPECT_TRUE(Bip39WordList::isValidPhrase(Bip39WordList::phraseFromEntropy(QByteArray(4, '\x5a'))));
    // 20 bytes give 160 + 5 = 165 bits, which is 15 words; the 4 bytes above give 33 bits, which
    // is three.
    EXPECT_TRUE(Bip39WordList::isValidPhrase(Bip39WordList::phraseFromEntropy(QByteArray(20, '\x5a'))));
}

}  // namespace
}  // namespace sorvantik
