/*
 * Checks the cryptographic building blocks against published vectors, against libsodium and
 * against each other, together with the helpers that hold, wipe and encode secrets. Known answers
 * fix the output bytes, and damaged or wrongly sized input must throw CryptoError, or
 * FormatException for Base64 text. The reusable contexts are compared with the one-shot functions,
 * which expect the same results without keying anew. The wiping tests keep a second holder of the
 * same Qt buffer, since implicit sharing lets that holder show whether the bytes themselves were
 * overwritten or just a detached copy.
 */
#include "packages/crypto/primitives/aes_gcm.h"
#include "packages/crypto/primitives/aes_gcm_context.h"
#include "packages/crypto/primitives/argon2id.h"
#include "packages/crypto/crypto_error.h"
#include "packages/crypto/primitives/hkdf_sha256.h"
#include "packages/crypto/primitives/hmac_sha256.h"
#include "packages/crypto/primitives/hmac_sha256_context.h"
#include "packages/crypto/secret_bytes.h"
#include "packages/crypto/secure_memory.h"
#include "packages/crypto/primitives/secure_random.h"
#include "packages/crypto/primitives/sha256.h"
#include "packages/crypto/primitives/sodium_init.h"
#include "packages/crypto/strict_base64.h"
#include "packages/crypto/primitives/x25519.h"
#include "packages/crypto/primitives/xchacha20_poly1305.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdio>
#include <type_traits>

#include <unistd.h>

namespace sorvantik {
namespace {

QByteArray hex(const char* text)
{
    // Qt skips characters that are not hex digits instead of failing, so a mistyped vector shows
    // up as a wrong length or value.
    return QByteArray::fromHex(text);
}

// The process's resident memory, from /proc/self/statm.
std::size_t residentBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (file != nullptr) {
        // The second number is the resident size in pages, hence the page size factor below. If
        // the file cannot be opened or parsed, the result is 0.
        if (std::fscanf(file, "%llu %llu", &size, &resident) != 2) {
            resident = 0;
        }
        std::fclose(file);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The upper end is left out: range(0xf0, 0xfa) gives ten bytes, range(0xb0, 0x100) ends with 0xff,
// and equal ends give an empty array.
QByteArray range(int from, int to)
{
    QByteArray bytes;
    for (int i = from; i < to; ++i) {
        bytes.append(static_cast<char>(i));
    }
    return bytes;
}

TEST(Sha256Test, KnownAnswers)
{
    EXPECT_EQ(sha256("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256("").toHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(HmacSha256Test, Rfc4231Vectors)
{
    EXPECT_EQ(hmacSha256(QByteArray(20, '\x0b'), "Hi There").toHex(),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(hmacSha256("Jefe", "what do ya want for nothing?").toHex(),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(HkdfSha256Test, Rfc5869Vectors)
{
    struct Case
    {
        QByteArray ikm, salt, info;
        int length;
        // Kept as hex text, not raw bytes, so it is compared with the toHex() of the result.
        QByteArray okm;
    };
    // The lengths are no multiples of the 32-byte hash: 42 bytes need two output blocks and 82
    // need three, the last one cut short. The third case runs without salt and info.
    const Case cases[] = {
        {QByteArray(22, '\x0b'), range(0x00, 0x0d), range(0xf0, 0xfa), 42,
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {range(0x00, 0x50), range(0x60, 0xb0), range(0xb0, 0x100), 82,
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f"
         "09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {QByteArray(22, '\x0b'),
         {},
         {},
         42,
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hkdfSha256(c.ikm, c.salt, c.info, c.length).toHex(), c.okm);
    }
    EXPECT_THROW(hkdfSha256(QByteArray(32, 'k'), {}, {}, 0), CryptoError);
    // HKDF can give at most 255 hash blocks, here 255 * 32 = 8160 bytes, so 8161 is the first
    // length refused.
    EXPECT_THROW(hkdfSha256(QByteArray(32, 'k'), {}, {}, 255 * 32 + 1), CryptoError);
}

// NIST GCM specification, test case 16: AES-256, 96-bit IV, with associated data.
TEST(AesGcmTest, NistVectorWithAssociatedData)
{
    const QByteArray key = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const QByteArray nonce = hex("cafebabefacedbaddecaf888");
    const QByteArray plaintext = hex(
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
        "57ba637b39");
    const QByteArray aad = hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    // The tag follows the cipher text directly: 60 bytes of cipher text and 16 of tag, 76 in all.
    const QByteArray expected = hex(
        "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a"
        "0abcc9f662"
        "76fc6ece0f4e1768cddf8853bb2d551b");

    EXPECT_EQ(AesGcm::seal(key, nonce, plaintext, aad).toHex(), expected.toHex());
    EXPECT_EQ(AesGcm::open(key, nonce, expected, aad), plaintext);

    QByteArray flipped = expected;
    // Writing through the index detaches the copy, so the expected bytes stay whole for the checks
    // below.
    flipped[3] = static_cast<char>(flipped[3] ^ 0x01);
    EXPECT_THROW(AesGcm::open(key, nonce, flipped, aad), CryptoError);
    EXPECT_THROW(AesGcm::open(key, nonce, expected, aad.left(19)), CryptoError);
    // Fifteen bytes cannot even hold the 16-byte tag, so there is nothing to verify. The other
    // lengths tried are one byte short of the associated data, a nonce of 8 instead of 12, and a
    // key of 31 instead of 32.
    EXPECT_THROW(AesGcm::open(key, nonce, expected.left(15), aad), CryptoError);
    EXPECT_THROW(AesGcm::open(key, nonce.left(8), expected, aad), CryptoError);
    EXPECT_THROW(AesGcm::seal(key.left(31), nonce, plaintext, aad), CryptoError);
}

// One keyed context, used again and again with only the nonce changing, gives what a freshly keyed
// one gives each time; a failed open leaves it usable.
TEST(AesGcmContextTest, ReusedContextMatchesFreshOnes)
{
    const QByteArray key = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    AesGcmContext context(key);
    for (int i = 0; i < 20; ++i) {
        const QByteArray nonce = range(i, i + 12);
        // Lengths run from 0 to 57 bytes in steps of three, which covers the empty message,
        // partial blocks and, at i = 16, exactly three 16-byte blocks. The head of the associated
        // data grows from 0 to 19 bytes alongside.
        const QByteArray plaintext = range(0, i * 3);
        const QByteArray aadHead = range(100, 100 + i);
        const QByteArray aadTail = range(200, 205);
        // The context writes through a raw pointer, so the caller must provide room for the
        // plaintext and the tag.
        QByteArray sealed(plaintext.size() + AesGcm::kTagLength, Qt::Uninitialized);
        context.seal(nonce, plaintext, {aadHead, aadTail}, sealed.data());
        EXPECT_EQ(sealed, AesGcm::seal(key, nonce, plaintext, aadHead + aadTail)) << i;

        QByteArray damaged = sealed;
        // The last byte belongs to the tag, so the cipher text itself is intact and only the
        // verification can fail.
        damaged[damaged.size() - 1] = static_cast<char>(damaged.back() ^ 0x40);
        // Filled with 'x' so that a buffer zeroed by the failed open can be told from one left
        // untouched. The zeroes mean no unverified plaintext reaches the caller.
        QByteArray out(plaintext.size(), 'x');
        EXPECT_THROW(context.open(nonce, damaged, {aadHead, aadTail}, out.data()), CryptoError);
        EXPECT_EQ(out, QByteArray(plaintext.size(), '\0'));
        // Sealed with the associated data in two pieces, opened with it in one: only the joined
        // bytes count, not where they are split.
        context.open(nonce, sealed, {aadHead + aadTail}, out.data());
        EXPECT_EQ(out, plaintext) << i;
    }
    // Sixteen bytes would be a valid AES-128 key, but the context takes 256-bit keys only.
    EXPECT_THROW(AesGcmContext(key.left(16)), CryptoError);
    char out[32];
    EXPECT_THROW(context.seal(range(0, 8), "abc", {}, out), CryptoError);
    EXPECT_THROW(context.open(range(0, 12), range(0, 15), {}, out), CryptoError);
}

TEST(HmacSha256ContextTest, KeyedOnceMatchesTheOneShot)
{
    HmacSha256Context jefe("Jefe");
    char mac[HmacSha256Context::kLength];
    // Each pass must start from the keyed state again; anything left over from the previous
    // message would change the second tag.
    for (int i = 0; i < 3; ++i) {
        jefe.mac("what do ya want for nothing?", mac);
        EXPECT_EQ(QByteArray(mac, sizeof mac).toHex(),
                  "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    }
    HmacSha256Context empty{QByteArrayView()};
    empty.mac({}, mac);
    EXPECT_EQ(QByteArray(mac, sizeof mac), hmacSha256({}, {}));
}

// RFC 9106, section 5.3.
TEST(Argon2idTest, Rfc9106Vector)
{
    // The order is lanes, memory in KiB, iterations and tag length. Four lanes matter here, as the
    // comparisons with libsodium below use just one.
    const Argon2Params params{4, 32, 3, 32};
    // After the parameters come the optional secret and the associated data, both of which enter
    // the tag.
    const QByteArray tag =
        argon2id(QByteArray(32, '\x01'), QByteArray(16, '\x02'), params, QByteArray(8, '\x03'), QByteArray(12, '\x04'));
    EXPECT_EQ(tag.toHex(), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
    EXPECT_THROW(argon2id("password", "short", params), CryptoError);
}

// From 2 MiB on, the working memory is mapped apart (on huge pages where the kernel gives them):
// the tags still match libsodium's independent Argon2id (one lane), also where the memory is no
// whole number of huge pages.
TEST(Argon2idTest, MappedWorkingMemoryMatchesLibsodium)
{
    // The test calls libsodium directly, so the library has to be initialised first.
    ensureSodium();
    const QByteArray password("Kreide und Tafel 7");
    const QByteArray salt(crypto_pwhash_argon2id_SALTBYTES, '\x5a');
    // 1 MiB stays below the mapping threshold and 2 MiB meets it exactly. 3 MiB is one and a half
    // huge pages of 2 MiB, and 4100 KiB is two of them and 4 KiB more.
    for (const std::uint32_t memoryKiB : {1024u, 2048u, 3072u, 4100u}) {
        SCOPED_TRACE(memoryKiB);
        const std::uint32_t iterations = 2;
        unsigned char expected[32];
        // libsodium takes the memory in bytes, hence the factor 1024. It reports failure, such as
        // lack of memory, by a nonzero result, and the assertion then stops the test before a
        // meaningless comparison.
        ASSERT_EQ(crypto_pwhash_argon2id(expected, sizeof expected, password.constData(),
                                         static_cast<unsigned long long>(password.size()),
                                         reinterpret_cast<const unsigned char*>(salt.constData()), iterations,
                                         std::size_t(memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13),
                  0);
        const QByteArray tag = argon2id(password, salt, Argon2Params{1, memoryKiB, iterations, 32});
        EXPECT_EQ(tag, QByteArray(reinterpret_cast<const char*>(expected), sizeof expected));
    }
}

// Memory made ready ahead is backed at once and taken by the next run of its size only, whose tag
// it does not change; that run gives it back. One waits at most.
TEST(Argon2idTest, PreparedWorkingMemoryIsBackedAheadAndTakenByTheNextRunOfItsSize)
{
    ensureSodium();
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    const QByteArray password("Kreide und Tafel 7");
    const QByteArray salt(crypto_pwhash_argon2id_SALTBYTES, '\x5a');
    const Argon2Params params{1, 16 * 1024, 1, 32};
    unsigned char expected[32];
    // Computed before the first memory reading, so that libsodium's own 16 MiB are not part of the
    // measured growth.
    ASSERT_EQ(crypto_pwhash_argon2id(expected, sizeof expected, password.constData(),
                                     static_cast<unsigned long long>(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), params.iterations,
                                     std::size_t(params.memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13),
              0);

    const std::size_t before = residentBytes();
    prepareArgon2Memory(params);
    // The second call must not add another block: two would come to 32 MiB, above the limit of 24
    // checked below.
    prepareArgon2Memory(params);
    const std::size_t prepared = residentBytes();
    // The block is 16 MiB; the margins of 1 MiB below and 8 MiB above allow for other changes in
    // the process's resident memory.
    EXPECT_GE(prepared, before + 15 * kMiB);
    EXPECT_LT(prepared, before + 24 * kMiB);

    // Another size maps its own memory and leaves the prepared one waiting.
    argon2id(password, salt, Argon2Params{1, 4 * 1024, 1, 32});
    // Had the smaller run used up the waiting block, the growth would have dropped below 15 MiB.
    EXPECT_GE(residentBytes(), before + 15 * kMiB);

    const QByteArray tag = argon2id(password, salt, params);
    EXPECT_EQ(tag, QByteArray(reinterpret_cast<const char*>(expected), sizeof expected));
    // A block still held would keep the growth near 16 MiB, so staying under 8 shows that the run
    // released it.
    EXPECT_LT(residentBytes(), before + 8 * kMiB);

    // Below one huge page nothing is made ahead.
    prepareArgon2Memory(Argon2Params{1, 1024, 1, 32});
    EXPECT_LT(residentBytes(), before + 8 * kMiB);
}

// RFC 7748, section 6.1.
TEST(X25519Test, Rfc7748KeyAgreement)
{
    const QByteArray alicePrivate = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const QByteArray bobPrivate = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    const QByteArray alicePublic = X25519::publicKeyOf(alicePrivate);
    const QByteArray bobPublic = X25519::publicKeyOf(bobPrivate);
    EXPECT_EQ(alicePublic.toHex(), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(bobPublic.toHex(), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const QByteArray shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    EXPECT_EQ(X25519::sharedSecret(alicePrivate, bobPublic).toHex(), shared);
    // Either side reaches the same secret from its own private key and the other's public key.
    EXPECT_EQ(X25519::sharedSecret(bobPrivate, alicePublic).toHex(), shared);

    const X25519KeyPair pair = X25519::generateKeyPair();
    // The pair is random, so there is no known answer; what can be checked is that the two halves
    // belong together.
    EXPECT_EQ(pair.publicKey, X25519::publicKeyOf(pair.privateKey));
    EXPECT_THROW(X25519::sharedSecret(alicePrivate, QByteArray(32, '\0')), CryptoError);
    EXPECT_THROW(X25519::sharedSecret(alicePrivate, bobPublic.left(31)), CryptoError);
}

// draft-irtf-cfrg-xchacha-03, appendix A.3.1.
TEST(XChaCha20Poly1305Test, DraftVector)
{
    const QByteArray plaintext = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                                 "future, sunscreen would be it.";
    const QByteArray aad = hex("50515253c0c1c2c3c4c5c6c7");
    const QByteArray key = hex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    // 24 bytes, twice the length of the AES-GCM nonce above.
    const QByteArray nonce = hex("404142434445464748494a4b4c4d4e4f5051525354555657");
    const QByteArray expected = hex(
        "bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0b4aa6440bf3a82f4eda7e39ae64c6708c54c2"
        "16cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3fff921f9664c97637da9768812f615c6"
        "8b13b52e"
        "c0875924c1c7987947deafd8780acf49");

    EXPECT_EQ(XChaCha20Poly1305::seal(key, nonce, plaintext, aad).toHex(), expected.toHex());
    EXPECT_EQ(XChaCha20Poly1305::open(key, nonce, expected, aad), plaintext);
    QByteArray flipped = expected;
    flipped[0] = static_cast<char>(flipped[0] ^ 0x80);
    EXPECT_THROW(XChaCha20Poly1305::open(key, nonce, flipped, aad), CryptoError);
    // The associated data is left out here although the text was sealed with it, so the tag cannot
    // match.
    EXPECT_THROW(XChaCha20Poly1305::open(key, nonce, expected), CryptoError);
}

TEST(SecureRandomTest, FreshBytesOfTheAskedLength)
{
    const QByteArray a = secureRandomBytes(32);
    const QByteArray b = secureRandomBytes(32);
    EXPECT_EQ(a.size(), 32);
    // Two honest draws of 32 bytes are equal with a chance of 1 in 2^256, so a match would mean
    // the bytes are not fresh.
    EXPECT_NE(a, b);
    EXPECT_TRUE(secureRandomBytes(0).isEmpty());
}

TEST(SecureMemoryTest, WipesTheCallersBufferItselfNotADetachedCopy)
{
    QByteArray key(32, 'k');
    // constData() does not detach, so comparing the addresses before and after shows whether the
    // same buffer was wiped.
    const char* buffer = key.constData();
    secureWipe(key);
    EXPECT_EQ(key.constData(), buffer);
    EXPECT_EQ(key, QByteArray(32, '\0'));

    // A copy shares the buffer: the secret must not live on in it.
    QByteArray secret = QByteArray(32, 's');
    const QByteArray sharer = secret;
    buffer = secret.constData();
    secureWipe(secret);
    EXPECT_EQ(secret.constData(), buffer);
    EXPECT_EQ(secret, QByteArray(32, '\0'));
    EXPECT_EQ(sharer, QByteArray(32, '\0'));

    // Static bytes cannot be written: the array lets go of them.
    QByteArray literal = QByteArrayLiteral("static bytes");
    secureWipe(literal);
    // The array keeps its length: it now reads as twelve zeroes, one for each character of the
    // literal.
    EXPECT_EQ(literal, QByteArray(12, '\0'));

    // A parameter copy is wiped only when nobody else holds its buffer.
    QByteArray callers(8, 'c');
    QByteArray parameter = callers;
    // Two arrays hold the buffer here, so nothing is wiped; doing so would destroy the caller's
    // data.
    secureWipeIfSole(parameter);
    EXPECT_EQ(callers, QByteArray(8, 'c'));
    QByteArray sole(8, 'c');
    secureWipeIfSole(sole);
    EXPECT_EQ(sole, QByteArray(8, '\0'));
}

TEST(SecretBytesTest, HoldsOneBufferAndWipesItOnCloseAndWhileUnwinding)
{
    // A copy would be a second owner with its own lifetime, so the type can only be moved.
    static_assert(!std::is_copy_constructible_v<SecretBytes> && !std::is_copy_assignable_v<SecretBytes>);

    // A buffer given up by its only holder is adopted, not copied.
    QByteArray given(32, 'k');
    const char* buffer = given.constData();
    SecretBytes held(std::move(given));
    EXPECT_EQ(held.bytes().constData(), buffer);

    QByteArray seen = held.bytes();  // shares the buffer, as a caller's short use does
    SecretBytes moved = std::move(held);
    // Reading the moved-from object is intended: it must be empty, so that its destructor has no
    // claim on the buffer that the new holder now owns.
    EXPECT_TRUE(held.isEmpty());
    EXPECT_EQ(moved.bytes().constData(), buffer);
    moved.close();
    EXPECT_TRUE(moved.isEmpty());
    // This array still shares the buffer, so the zeroes prove that closing overwrote it in place.
    EXPECT_EQ(seen, QByteArray(32, '\0'));

    // A buffer the caller keeps is copied and stays the caller's.
    const QByteArray kept(16, 'p');
    {
        // The temporary shares its buffer with the named array and so is not the only holder.
        // Adopting that buffer would wipe the caller's bytes at the end of this block.
        const SecretBytes copy{QByteArray(kept)};
        EXPECT_NE(copy.bytes().constData(), kept.constData());
        EXPECT_EQ(copy.bytes(), kept);
    }
    EXPECT_EQ(kept, QByteArray(16, 'p'));

    // A step that throws while the secret is held still wipes it.
    QByteArray duringFailure;
    // The sharing array lives outside the block because the secret is destroyed while the
    // exception unwinds, and its buffer has to be looked at afterwards.
    EXPECT_THROW(
        {
            const SecretBytes secret = SecretBytes::fromUtf8(QStringLiteral("Passwort-ä"));
            duringFailure = secret.bytes();
            argon2id(secret.view(), QByteArray(4, 's'), Argon2Params{1, 8, 1, 32});  // salt too short
        },
        CryptoError);
    // Eleven bytes for ten characters, since the umlaut takes two bytes in UTF-8.
    EXPECT_EQ(duringFailure, QByteArray(11, '\0'));

    // Assigning over a holder wipes what it held before.
    SecretBytes first{QByteArray(8, 'a')};
    const QByteArray firstSeen = first.bytes();
    first = SecretBytes(QByteArray(8, 'b'));
    EXPECT_EQ(firstSeen, QByteArray(8, '\0'));
    EXPECT_EQ(first.bytes(), QByteArray(8, 'b'));
}

TEST(StrictBase64Test, AcceptsOnlyPaddedStandardAlphabet)
{
    // The last group carries one byte: '/' is 111111 and 'w' is 110000, which gives ff and four
    // spare bits, all zero. With 'x' (110001) a spare bit is set, so that text is among those
    // refused below.
    EXPECT_EQ(decodeBase64Strict("AAEC/w=="), hex("000102ff"));
    EXPECT_EQ(decodeBase64Strict("+/+/"), hex("fbffbf"));
    EXPECT_EQ(decodeBase64Strict("AAA="), hex("0000"));
    EXPECT_EQ(decodeBase64Strict("AA=="), hex("00"));
    // Set spare bits would give a second text for the same bytes; the empty text is no value.
    for (const char* bad : {"AAEC/w", "AAEC_w==", "AA EC/w==", "AAEC/w=\n", "A===", "AA=A", "=AAA", "AAEC/w=A", "",
                            "AAEC/x==", "AAEC/4==", "AAB=", "AAF=", "AB==", "AP=="}) {
        EXPECT_THROW(decodeBase64Strict(bad), FormatException) << bad;
    }
}

TEST(StrictBase64Test, ASecretGoesToBase64TextAndBackAsQtWritesIt)
{
    for (const QByteArray& bytes : {QByteArray(), hex("00"), hex("0001"), hex("000102ff"), secureRandomBytes(32)}) {
        // The list keeps its own hold on the bytes, so the temporary works on a copy and wiping
        // that leaves them readable for the comparison.
        const QString text = SecretBytes(bytes).toBase64Text();
        EXPECT_EQ(text, QString::fromLatin1(bytes.toBase64())) << bytes.toHex().toStdString();
        // No bytes give an empty text, which strict decoding refuses, so that case has no way
        // back.
        if (!bytes.isEmpty()) {
            EXPECT_EQ(SecretBytes::fromBase64(text).bytes(), bytes);
        }
    }
    EXPECT_THROW(SecretBytes::fromBase64(u"AAEC/w=\u00e4"), FormatException);

    // A text is wiped where it lies, so every holder of its buffer sees the zeroes.
    QString secret = QStringLiteral("geheim");
    // The literal's characters lie in static storage; detaching moves them to a heap buffer that
    // can be overwritten and shared.
    secret.detach();
    const QString sharer = secret;
    secureWipe(secret);
    EXPECT_EQ(sharer, QString(6, QChar(u'\0')));
    QString sole = QStringLiteral("geheim");
    sole.detach();
    QString shared = sole;
    // The buffer has a second holder, so the text must survive, just as with the byte arrays.
    secureWipeIfSole(shared);
    EXPECT_EQ(sole, QStringLiteral("geheim"));
}

}  // namespace
}  // namespace sorvantik
