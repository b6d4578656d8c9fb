/*
 * Checks the key derivations and the wrapping of the data key. One test runs the default
 * parameters against fixed vectors; the others use a fixture with cheap parameters and compare
 * results only with each other. Derivations are coroutines, so each goes through awaited(), while
 * salts, data keys, recovery words and wrapping are plain calls.
 */
#include "app/core/security/bip39_word_list.h"
#include "app/core/security/key_management_service.h"

#include "packages/crypto/data_encryption_service.h"
#include "tests/support/wait_for.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Qualified, so that argument-dependent lookup does not also find QCoro::waitFor.
template<typename T>
T awaited(QCoro::Task<T> task)
{
    return test::waitFor(std::move(task));
}

const QString kSalt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");  // bytes 00 … 0f

// Expected values computed outside this code base (Argon2id p=4, 64 MiB, t=3, then HKDF-SHA256).
TEST(KeyManagementServiceTest, RealParametersMatchIndependentlyComputedKeys)
{
    const KeyManagementService service;
    // The memory figure is in KiB: 65536 KiB are the 64 MiB the vectors were computed with.
    EXPECT_EQ(service.params(), (Argon2Params{4, 65536, 3, 32}));

    // The event loop keeps running while the worker derives.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);

    // The umlaut makes the result depend on how the text is turned into bytes, so the vector pins
    // the encoding too.
    const LoginKeys login = awaited(service.deriveLoginKeys(QStringLiteral("Kennwort-ä"), kSalt));
    EXPECT_EQ(login.authKey, QStringLiteral("aYKfXwtaFObb4S1h4pMGe79EXvBmGmblq4pOA5aMvyX="));
    EXPECT_EQ(login.kek.toHex(), "f4242f20c8959aca24f0d9f9d736072d8cc9d670f2ce7464677a8f16b58ebbda");
    // The timer fires only when this thread's event loop gets a turn, so a count above zero shows
    // that it did during the wait.
    EXPECT_GT(ticks, 0);

    // No salt is passed here: the words alone decide the recovery keys, so the same phrase gives
    // the same keys on another device.
    const RecoveryKeys recovery = awaited(service.deriveRecoveryKeys(QStringLiteral(
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about")));
    EXPECT_EQ(recovery.authKey, QStringLiteral("D4Fcz4n1ZK86qTVs4Vq9L65SHfUJyC+OXSDg+JbLkiY="));
    EXPECT_EQ(recovery.encryptionKey.toHex(), "7194b3f5f3003ae3c453e20a82cb5b098d9fac31ab4c22c690829ee93d5376df");

    const QByteArray local = awaited(service.deriveLocalKek(QStringLiteral("123456"), kSalt));
    EXPECT_EQ(local.toHex(), "b6fa5f7f1f873c11e33f0e58531a7151b693bda15f586c560137dc5288dd7fa2");
}

class CheapKeyManagementTest : public ::testing::Test
{
protected:
    // Keys made with these parameters differ from the fixed vectors above, so they must not be
    // compared with them.
    KeyManagementService service{KeyManagementService::cheapParams()};
};

TEST_F(CheapKeyManagementTest, PasswordsAndPinsAreComparedInComposedForm)
{
    // Both strings read the same, but the first holds one code point for the umlaut and the second
    // an a followed by a combining mark, as different keyboards may deliver them.
    const QString composed = QStringLiteral("K\u00e4se");
    const QString decomposed = QStringLiteral("Ka\u0308se");
    const LoginKeys a = awaited(service.deriveLoginKeys(composed, kSalt));
    const LoginKeys b = awaited(service.deriveLoginKeys(decomposed, kSalt));
    EXPECT_EQ(a.authKey, b.authKey);
    EXPECT_EQ(a.kek, b.kek);
    // authKey is Base64 text and kek raw bytes, so it is decoded first; without that the two would
    // differ trivially.
    EXPECT_NE(a.kek, QByteArray::fromBase64(a.authKey.toLatin1()));
    EXPECT_EQ(awaited(service.deriveLocalKek(composed, kSalt)), awaited(service.deriveLocalKek(decomposed, kSalt)));
    // The other salt differs in its first byte only, 01 instead of 00.
    EXPECT_NE(awaited(service.deriveLocalKek(composed, kSalt)),
              awaited(service.deriveLocalKek(composed, QStringLiteral("AQECAwQFBgcICQoLDA0ODw=="))));
}

TEST_F(CheapKeyManagementTest, RecoveryWordsAreTakenAsGiven)
{
    const QString words = service.generateRecoveryWords();
    const RecoveryKeys exact = awaited(service.deriveRecoveryKeys(words));
    // Unlike passwords, the words are not tidied up before the derivation: upper case or one
    // trailing blank already gives other keys. A caller that wants to be lenient has to normalise
    // the phrase first.
    EXPECT_NE(awaited(service.deriveRecoveryKeys(words.toUpper())).authKey, exact.authKey);
    EXPECT_NE(awaited(service.deriveRecoveryKeys(words + QLatin1Char(' '))).authKey, exact.authKey);
    EXPECT_EQ(awaited(service.deriveRecoveryKeys(words)).encryptionKey, exact.encryptionKey);
}

TEST_F(CheapKeyManagementTest, AnUnreadableSaltFailsTheAwaitedDerivation)
{
    // The blank and the exclamation mark are outside the Base64 alphabet.
    EXPECT_THROW(awaited(service.deriveLoginKeys(QStringLiteral("pw"), QStringLiteral("no salt!"))), FormatException);
}

TEST_F(CheapKeyManagementTest, WrappedDataKeyOpensOnlyWithItsKek)
{
    const QByteArray dek = service.generateDek();
    const LoginKeys right = awaited(service.deriveLoginKeys(QStringLiteral("richtig"), kSalt));
    const LoginKeys wrong = awaited(service.deriveLoginKeys(QStringLiteral("falsch"), kSalt));
    const QString wrapped = service.encryptDEK(dek, right.kek);
    EXPECT_EQ(service.decryptDEK(wrapped, right.kek), dek);
    // The wrap is a text of parts joined by colons. Its first part, the header, is the single byte
    // 01.
    EXPECT_EQ(wrapped.split(QLatin1Char(':')).first(), QStringLiteral("AQ=="));

    // Caught by hand because the outcome inside the exception matters, not just its type.
    try {
        service.decryptDEK(wrapped, wrong.kek);
        FAIL() << "a wrong KEK opened the data key";
    } catch (const DecryptFailure& failure) {
        EXPECT_TRUE(std::holds_alternative<DecryptCorrupt>(failure.outcome()));
    }
    // A field-style cipher text (with key id) is no wrapped data key.
    const QString withKeyId = DataEncryptionService(right.kek).encryptEnvelopeString();
    // The key is the right one here, so the refusal must come from the header: 9 bytes where a
    // wrapped data key has 1.
    try {
        service.decryptDEK(withKeyId, right.kek);
        FAIL();
    } catch (const DecryptFailure& failure) {
        ASSERT_TRUE(std::holds_alternative<DecryptCorrupt>(failure.outcome()));
        EXPECT_EQ(std::get<DecryptCorrupt>(failure.outcome()).cause, QStringLiteral("Kopf-Länge 9, erwartet 1"));
    }
}

TEST_F(CheapKeyManagementTest, FreshSaltsDataKeysAndWords)
{
    const QString salt = service.generateSalt();
    EXPECT_NE(salt, service.generateSalt());
    EXPECT_EQ(QByteArray::fromBase64(salt.toLatin1()).size(), 16);
    const QByteArray dek = service.generateDek();
    EXPECT_EQ(dek.size(), 32);
    EXPECT_NE(dek, service.generateDek());
    const QString words = service.generateRecoveryWords();
    EXPECT_EQ(words.split(QLatin1Char(' ')).size(), 12);
    EXPECT_TRUE(Bip39WordList::isValidPhrase(words));
    EXPECT_NE(words, service.generateRecoveryWords());
}

}  // namespace
}  // namespace sorvantik
