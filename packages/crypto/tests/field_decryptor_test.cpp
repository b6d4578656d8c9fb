/*
 * Checks that field decryption through a lease gives what the encryption service sealed, shares
 * one bounded cache between threads, and stops for good at revocation. The decryptor is built on
 * the service and hands out leases, and a lease does the opening. A cipher text is tied to its
 * record id and field, so reading needs the same context as sealing did. After revoke() both new
 * and older leases throw StateError and the cache is empty.
 */
#include "packages/core/app_error.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/decrypt_failure.h"
#include "packages/crypto/field_decryptor.h"
#include "packages/crypto/tests/test_key.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sorvantik {
namespace {

const FieldId kName(QStringLiteral("students.encrypted_first_name"));
const FieldId kValue(QStringLiteral("grades.encrypted_value"));

class FieldDecryptorTest : public testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so the tests share no service object,
    // just the same test key.
    DataEncryptionService encryption{testKey()};
};

TEST_F(FieldDecryptorTest, OpensLikeTheServiceAndServesRepeatsFromOneCache)
{
    const FieldDecryptor decryptor(encryption);
    const QString ada = encryption.encryptField(QStringLiteral("Ada"), {QStringLiteral("r1"), kName});
    const auto two = encryption.encryptFieldDouble(2.5, {QStringLiteral("r1"), kValue});
    const FieldDecryptor::Lease lease = decryptor.lease();
    EXPECT_EQ(lease.decryptField(ada, {QStringLiteral("r1"), kName}), QStringLiteral("Ada"));
    EXPECT_EQ(lease.decryptFieldDouble(two, {QStringLiteral("r1"), kValue}), 2.5);
    // One entry for each of the two cipher texts, text and number alike.
    EXPECT_EQ(decryptor.cachedCount(), 2);

    // Another thread's lease finds what this one opened, without a second entry.
    std::thread([&] {
        // The join ends this thread before the count is read again, so the count surely includes
        // its open.
        EXPECT_EQ(decryptor.lease().decryptField(ada, {QStringLiteral("r1"), kName}), QStringLiteral("Ada"));
    }).join();
    EXPECT_EQ(decryptor.cachedCount(), 2);

    struct Case
    {
        const char* what;
        QString cipher;
        FieldCryptoContext context;
    };
    // A cached cipher text read in another place is opened again, and fails as the service fails.
    const Case moved[] = {
        {"other record", ada, {QStringLiteral("r2"), kName}},
        {"other field", ada, {QStringLiteral("r1"), kValue}},
        {"foreign key",
         DataEncryptionService(testKey(7)).encryptField(QStringLiteral("x"), {QStringLiteral("r1"), kName}),
         {QStringLiteral("r1"), kName}},
    };
    for (const Case& c : moved) {
        EXPECT_THROW((void)lease.decryptField(c.cipher, c.context), DecryptFailure) << c.what;
    }
    // None of the three failed opens left an entry behind, nor pushed out the two good ones.
    EXPECT_EQ(decryptor.cachedCount(), 2);
    // A missing value is no error: it comes back as nullopt instead of raising DecryptFailure.
    EXPECT_EQ(lease.decryptFieldDouble(std::nullopt, {QStringLiteral("r1"), kValue}), std::nullopt);
    EXPECT_EQ(lease.decryptFieldDouble(QString(), {QStringLiteral("r1"), kValue}), std::nullopt);
}

TEST_F(FieldDecryptorTest, AFullCacheKeepsTheFieldsReadLast)
{
    const FieldDecryptor decryptor(encryption, 8);
    const FieldDecryptor::Lease lease = decryptor.lease();
    QStringList ciphers;
    // Nine fields meet a limit of eight, so the last pass (i = 8) has to evict. The limit is
    // checked after each open, since a brief overshoot would be hidden by a check at the end.
    for (int i = 0; i < 9; ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        ciphers.append(encryption.encryptField(id, {id, kName}));
        EXPECT_EQ(lease.decryptField(ciphers.last(), {id, kName}), id);
        EXPECT_LE(decryptor.cachedCount(), 8);
    }
    // The first fields fell out in turn; the last one is there.
    const qsizetype before = decryptor.cachedCount();
    (void)lease.decryptField(ciphers.last(), {QStringLiteral("r8"), kName});
    EXPECT_EQ(decryptor.cachedCount(), before);
}

TEST_F(FieldDecryptorTest, ARevokedDecryptorOpensNothingAndKeepsNothing)
{
    // Not const as in the tests above, because revoke() changes the decryptor.
    FieldDecryptor decryptor(encryption);
    const QString ada = encryption.encryptField(QStringLiteral("Ada"), {QStringLiteral("r1"), kName});
    const FieldDecryptor::Lease lease = decryptor.lease();
    EXPECT_EQ(lease.decryptField(ada, {QStringLiteral("r1"), kName}), QStringLiteral("Ada"));
    decryptor.revoke();
    EXPECT_TRUE(decryptor.isRevoked());
    EXPECT_EQ(decryptor.cachedCount(), 0);
    // Also a lease taken before, and also what the cache held.
    EXPECT_THROW((void)lease.decryptField(ada, {QStringLiteral("r1"), kName}), StateError);
    EXPECT_THROW((void)decryptor.lease(), StateError);
}

// Workers open fields without pause while the main thread opens too and then revokes: an open that
// began after revoke() returned never yields a value, and nothing stays in the cache.
TEST_F(FieldDecryptorTest, OpensOnManyThreadsWhileTheKeyIsRevoked)
{
    constexpr int kFields = 200;
    QStringList ciphers;
    for (int i = 0; i < kFields; ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        ciphers.append(encryption.encryptField(QStringLiteral("Wert %1").arg(i), {id, kName}));
    }
    for (int round = 0; round < 20; ++round) {
        // Revocation is final, so each round needs a decryptor of its own.
        FieldDecryptor decryptor(encryption);
        std::atomic<bool> revoked{false};
        std::atomic<int> opened{0};
        std::atomic<int> lateValues{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < 3; ++w) {
            // The worker number is copied because the loop variable changes while threads start.
            // The rest is captured by reference, which holds because all workers are joined before
            // the round's locals die.
            workers.emplace_back([&, w] {
                // The loop has no end condition: a worker runs on, wrapping from 199 to 0, until
                // revocation throws StateError. Starting at 0, 1 and 2 keeps the workers on
                // different fields at first.
                for (int i = w;; i = (i + 1) % kFields) {
                    // The flag must be read before the open starts. Read afterwards, it would also
                    // count an open that began before the revocation and rightly finished.
                    const bool after = revoked.load();
                    try {
                        const QString id = QStringLiteral("r%1").arg(i);
                        const QString value = decryptor.lease().decryptField(ciphers.at(i), {id, kName});
                        if (value != QStringLiteral("Wert %1").arg(i)) {
                            ADD_FAILURE() << "wrong value";
                        }
                        if (after) {
                            ++lateValues;
                        }
                        ++opened;
                    } catch (const StateError&) {
                        // The expected way out. An exception of another type would leave the
                        // thread function and end the whole process.
                        return;
                    }
                }
            });
        }
        const FieldDecryptor::Lease own = decryptor.lease();
        // The threshold runs through 50, 100, 150 and 200 opens, so the revocation strikes at
        // different points of the workers' progress. Meanwhile the main thread reads one field
        // over and over through a single lease.
        while (opened.load() < 50 * (round % 4 + 1)) {
            (void)own.decryptField(ciphers.at(round), {QStringLiteral("r%1").arg(round), kName});
        }
        decryptor.revoke();
        // Set only once revoke() has returned, so a worker that sees true knows the revocation was
        // complete before its open began.
        revoked = true;
        for (std::thread& worker : workers) {
            worker.join();
        }
        EXPECT_EQ(lateValues.load(), 0);
        EXPECT_EQ(decryptor.cachedCount(), 0);
    }
}

}  // namespace
}  // namespace sorvantik
