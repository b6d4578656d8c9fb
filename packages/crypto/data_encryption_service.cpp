/*
 * Encrypts field values and envelopes under one data key and derives record ids from it. The
 * public methods turn their input into bytes and associated data, and seal and open do the shared
 * work on a text of three parts: header, nonce and sealed bytes. The header is a version byte,
 * followed for fields and some envelopes by eight bytes naming the key. The constructor derives
 * the id key and key id and prepares keyed contexts, which serve only the thread that constructed
 * the service.
 */
#include "packages/crypto/data_encryption_service.h"

#include "packages/crypto/primitives/aes_gcm.h"
#include "packages/crypto/primitives/aes_gcm_context.h"
#include "packages/crypto/cipher_version.h"
#include "packages/crypto/crypto_error.h"
#include "packages/crypto/field_number_text.h"
#include "packages/crypto/primitives/hmac_sha256.h"
#include "packages/crypto/primitives/hmac_sha256_context.h"
#include "packages/crypto/sealed_text.h"
#include "packages/crypto/secure_memory.h"
#include "packages/crypto/primitives/secure_random.h"
#include "packages/crypto/strict_base64.h"

#include <variant>

namespace sorvantik {

namespace {

constexpr char kVersion = static_cast<char>(kCipherVersion);
constexpr int kKeyIdBytes = 8;
// One version byte and eight key id bytes, nine in all.
constexpr int kHeaderWithKeyId = 1 + kKeyIdBytes;
// The check value's plaintext: any fixed 15 ASCII characters; nobody decrypts it again.
constexpr char kCheckMarker[] = "sorvantik-check";
static_assert(sizeof(kCheckMarker) - 1 == 15);

QByteArray labelWithCounter(const char* label)
{
    // The byte 1 follows the label directly. Labels and this byte are input to the key derivation,
    // so changing either changes the derived values.
    return QByteArray(label) + '\x01';
}

QByteArray canaryBase()
{
    return QByteArrayLiteral("sorvantik:canary:v1");
}

template<typename Failure>
DecryptOutcome asOutcome(Failure failure)
{
    // Moves whichever failure is held into the wider outcome type. The argument must hold one;
    // callers test that first.
    return std::visit([](auto&& outcome) -> DecryptOutcome { return std::move(outcome); }, std::move(*failure));
}

QString hexText(const char* bytes, int count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QString text(2 * count, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (int i = 0; i < count; ++i) {
        // Without the cast a byte from 0x80 up could be negative and index before the digits. 0xAF
        // gives "af".
        const auto byte = static_cast<unsigned char>(bytes[i]);
        *out++ = char16_t(kDigits[byte >> 4]);
        *out++ = char16_t(kDigits[byte & 15]);
    }
    return text;
}

// The keyed context for this call: the service's own on the thread that made it, else one keyed here.
template<typename Context, typename Use>
void onThisThread(std::thread::id owner, Context& own, QByteArrayView key, Use use)
{
    // A context changes while it works, so two threads must not share one. Other threads pay for
    // keying their own instead of waiting on a lock; key must be the one that own was made with.
    if (std::this_thread::get_id() == owner) {
        use(own);
        return;
    }
    Context keyedHere(key);
    use(keyedHere);
}

}  // namespace

DataEncryptionService::DataEncryptionService(QByteArray key)
    // A buffer of our own, so that wiping it never zeroes the caller's copy of the key.
    : m_key(key.constData(), key.size())
{
    // This must come after m_key has taken its copy.
    secureWipeIfSole(key);
    if (m_key.size() != AesGcm::kKeyLength) {
        // The destructor does not run when a constructor throws, so the key is wiped here.
        secureWipe(m_key);
        throw CryptoError(QStringLiteral("DEK must be exactly 32 bytes for AES-256"));
    }
    // Separate labels give an id key and a key id that differ from each other and from the data
    // key. Changing this label would change all ids derived by deterministicId.
    m_idKey = hmacSha256(m_key, labelWithCounter("sorvantik:id-hmac:v1"));
    m_idMac = std::make_unique<HmacSha256Context>(m_idKey);
    const QByteArray keyIdMac = hmacSha256(m_key, labelWithCounter("sorvantik:dek-id:v1"));
    // Only the first eight bytes of the MAC go into the header. They name the key without
    // containing any of it.
    m_fieldHeader = kVersion + keyIdMac.left(kKeyIdBytes);
    // Skips the version byte; eight bytes become 16 hex digits.
    m_keyId = hexText(m_fieldHeader.constData() + 1, kKeyIdBytes);
    m_acceptedKeyIds = {m_keyId};
    m_cipher = std::make_unique<AesGcmContext>(m_key);
    m_owner = std::this_thread::get_id();
}

DataEncryptionService DataEncryptionService::fromBase64(const QString& text)
{
    const SecretBytes key = SecretBytes::fromBase64(text);
    // Tested here as well, so that a text of the wrong length is reported as a FormatException and
    // not as the constructor's CryptoError.
    if (key.bytes().size() != AesGcm::kKeyLength) {
        throw FormatException(QStringLiteral("Invalid DEK length. Expected 32 bytes, got %1.").arg(key.bytes().size()));
    }
    // The service copies the key; the holder wipes its own.
    return DataEncryptionService(key.bytes());
}

// The owner thread moves along unchanged, so the contexts still belong to the thread that
// constructed the original. The source loses its contexts and must not encrypt, decrypt or derive
// ids afterwards.
DataEncryptionService::DataEncryptionService(DataEncryptionService&&) noexcept = default;

std::shared_ptr<const SecretBytes> DataEncryptionService::rawKey() const
{
    // m_key shares its buffer with the argument, so SecretBytes takes a copy of its own.
    return std::make_shared<const SecretBytes>(m_key);
}

DataEncryptionService::~DataEncryptionService()
{
    // The copies from rawKey have their own buffers and outlive this.
    secureWipe(m_key);
    secureWipe(m_idKey);
}

const QString& DataEncryptionService::keyId() const
{
    return m_keyId;
}

const QSet<QString>& DataEncryptionService::acceptedKeyIds() const
{
    return m_acceptedKeyIds;
}

QString DataEncryptionService::seal(QByteArrayView plaintext, QByteArrayView base, bool keyIdCarried) const
{
    // Without a key id the header is the version byte alone.
    const QByteArrayView head = keyIdCarried ? QByteArrayView(m_fieldHeader) : QByteArrayView(&kVersion, 1);
    char nonceBytes[AesGcm::kNonceLength];
    // Drawn anew for each call: repeating a GCM nonce under one key would expose relations between
    // plaintexts and allow forged tags.
    drawNonce(nonceBytes, AesGcm::kNonceLength);
    // Sized explicitly: a view made from the array itself would stop at its first zero byte.
    const QByteArrayView nonce(nonceBytes, AesGcm::kNonceLength);
    CryptoBuffer sealed(plaintext.size() + AesGcm::kTagLength);
    onThisThread(m_owner, *m_cipher, m_key, [&](AesGcmContext& cipher) {
        // The header is authenticated along with base, so changing it makes the tag fail. open
        // must pass the two in the same order.
        cipher.seal(nonce, plaintext, {base, head}, sealed.data());
    });
    return joinSealedText(head, nonce, sealed);
}

template<typename Buffer>
auto DataEncryptionService::open(QStringView cipherText, QByteArrayView base, bool keyIdExpected,
                                 Buffer plaintextBuffer) const -> OpenFailure
{
    // Checks run from the outside in: split, decode, header length, version, key id, tag.
    // plaintextBuffer is called only after the header has passed; it gets the plaintext size and
    // returns where to write. An empty result means success, and after a failure the caller must
    // ignore the buffer.
    const auto parts = splitSealedText(cipherText);
    if (!parts) {
        // No version byte could be read yet, so 0 is reported.
        return DecryptUnsupportedFormat{0};
    }
    CryptoBuffer header;
    CryptoBuffer nonce;
    CryptoBuffer sealed;
    try {
        decodeSealedPart((*parts)[0], header);
        decodeSealedPart((*parts)[1], nonce);
        decodeSealedPart((*parts)[2], sealed);
    } catch (const AppError& error) {
        return DecryptCorrupt{error.message()};
    }
    const int expected = keyIdExpected ? kHeaderWithKeyId : 1;
    // Must precede the look at header[0], which an empty header does not have.
    if (header.size() != expected) {
        return DecryptCorrupt{QStringLiteral("Kopf-Länge %1, erwartet %2").arg(header.size()).arg(expected)};
    }
    if (header[0] != kVersion) {
        return DecryptUnsupportedFormat{static_cast<unsigned char>(header[0])};
    }
    // Length and version already match, so a difference can only lie in the key id. The hex text
    // is built just for that case. Without a key id, a wrong key shows up only as DecryptCorrupt
    // when the tag fails.
    if (keyIdExpected && QByteArrayView(header) != QByteArrayView(m_fieldHeader)) {
        const QString keyId = hexText(header.constData() + 1, kKeyIdBytes);
        if (!m_acceptedKeyIds.contains(keyId)) {
            return DecryptForeignKey{keyId};
        }
    }
    try {
        // Sealed bytes shorter than a tag ask for a buffer of 0, not of a negative size.
        char* out = plaintextBuffer(qMax<qsizetype>(sealed.size() - AesGcm::kTagLength, 0));
        onThisThread(m_owner, *m_cipher, m_key, [&](AesGcmContext& cipher) {
            cipher.open(nonce, sealed, {base, header}, out);
        });
    } catch (const AppError& error) {
        return DecryptCorrupt{error.message()};
    }
    return std::nullopt;
}

QString DataEncryptionService::encryptField(const QString& value, const FieldCryptoContext& context) const
{
    CryptoBuffer plaintext;
    appendUtf8(plaintext, value);
    CryptoBuffer aad;
    // The context is authenticated but not stored in the text, so decryption needs the same
    // context again.
    context.appendAad(aad);
    return seal(plaintext, aad, true);
}

DecryptOutcome DataEncryptionService::tryDecryptField(const QString& cipherText,
                                                      const FieldCryptoContext& context) const
{
    CryptoBuffer aad;
    context.appendAad(aad);
    CryptoBuffer plaintext;
    auto failure = open(cipherText, aad, true, [&](qsizetype size) {
        plaintext.resize(size);
        return plaintext.data();
    });
    if (failure) {
        return asOutcome(std::move(failure));
    }
    // Malformed UTF-8 becomes U+FFFD rather than a failure.
    return DecryptOk{QString::fromUtf8(plaintext.constData(), plaintext.size())};
}

QString DataEncryptionService::decryptField(const QString& cipherText, const FieldCryptoContext& context) const
{
    DecryptOutcome outcome = tryDecryptField(cipherText, context);
    if (auto* ok = std::get_if<DecryptOk>(&outcome)) {
        return std::move(ok->value);
    }
    // The exception carries the outcome, so a caller can still tell a foreign key from corrupt
    // data.
    throw DecryptFailure(std::move(outcome));
}

std::optional<QString> DataEncryptionService::encryptFieldDouble(std::optional<double> number,
                                                                 const FieldCryptoContext& context) const
{
    if (!number) {
        return std::nullopt;
    }
    // The number is encrypted as text, which decryptFieldDouble parses again.
    return encryptField(fieldNumberText(*number), context);
}

std::optional<double> DataEncryptionService::decryptFieldDouble(const std::optional<QString>& cipherText,
                                                                const FieldCryptoContext& context) const
{
    // An empty text counts as no number; passed on, it would end in an exception.
    if (!cipherText || cipherText->isEmpty()) {
        return std::nullopt;
    }
    return parseFieldNumber(decryptField(*cipherText, context));
}

QString DataEncryptionService::encryptEnvelope(const QByteArray& bytes, EnvelopeContext context) const
{
    // withKeyId decides the header form here and in decryptEnvelope, so both expect the same
    // length.
    return seal(bytes, aadLabel(context), withKeyId(context));
}

QByteArray DataEncryptionService::decryptEnvelope(const QString& cipherText, EnvelopeContext context) const
{
    // Straight into the array handed back: the secret leaves no copy behind.
    QByteArray bytes;
    auto failure = open(cipherText, aadLabel(context), withKeyId(context), [&](qsizetype size) {
        bytes.resize(size);
        return bytes.data();
    });
    if (failure) {
        throw DecryptFailure(asOutcome(std::move(failure)));
    }
    return bytes;
}

QString DataEncryptionService::encryptEnvelopeString() const
{
    // Subtracting 1 leaves out the terminating zero, so 15 bytes are sealed.
    return seal(QByteArrayView(kCheckMarker, sizeof kCheckMarker - 1), canaryBase(), true);
}

QString DataEncryptionService::deterministicId(const RecordIdInput& input) const
{
    CryptoBuffer text;
    appendUtf8(text, input.text());
    char mac[HmacSha256Context::kLength];
    // No nonce is involved, so equal input text under the same key gives the same id, and another
    // key gives a different one.
    onThisThread(m_owner, *m_idMac, m_idKey, [&](HmacSha256Context& idMac) { idMac.mac(text, mac); });
    return hexText(mac, HmacSha256Context::kLength);
}

}  // namespace sorvantik
