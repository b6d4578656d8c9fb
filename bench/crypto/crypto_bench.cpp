#include "app/core/security/key_management_service.h"
#include "packages/crypto/argon2id.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/hkdf_sha256.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>

namespace sorvantik {
namespace {

const FieldCryptoContext kContext{QStringLiteral("3f2c9a1e-5d4b-4c2a-9e7f-1a2b3c4d5e6f"),
                                  FieldId(QStringLiteral("students.encrypted_last_name"))};

// One login derivation as the worker runs it: Argon2id with the real parameters, then two HKDFs.
void BM_LoginDerivation(benchmark::State& state)
{
    const Argon2Params params = KeyManagementService::standardParams();
    const QByteArray password = QStringLiteral("ein gutes Kennwort").toUtf8();
    const QByteArray salt(16, '\x2a');
    for (auto _ : state) {
        const QByteArray master = argon2id(password, salt, params);
        benchmark::DoNotOptimize(hkdfSha256(master, {}, "sorvantik:auth-key:v1", 32));
        benchmark::DoNotOptimize(hkdfSha256(master, {}, "sorvantik:kek:v1", 32));
    }
}
BENCHMARK(BM_LoginDerivation)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A 32-byte field value (UTF-8), the size the targets are set for.
const QString kValue = QStringLiteral("Müller-Lüdenscheidt, Annemarie");
const QByteArray kKey(32, '\x11');

// OpenSSL's own AES-256-GCM at its fastest: a context keyed once, the nonce counted up (no random
// generator), the field's associated data, 32 bytes sealed. What the format, the random nonce and
// the Qt strings add shows as the ratio.
struct RawGcm
{
    EVP_CIPHER_CTX* encrypt = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* decrypt = EVP_CIPHER_CTX_new();
    QByteArray aad = kContext.aad() + QByteArray(9, '\x01');
    QByteArray plaintext = kValue.toUtf8();
    alignas(8) unsigned char nonce[12] = {};
    unsigned char sealed[64];
    unsigned char tag[16];
    unsigned char opened[64];

    RawGcm()
    {
        const auto* key = reinterpret_cast<const unsigned char*>(kKey.constData());
        EVP_EncryptInit_ex(encrypt, EVP_aes_256_gcm(), nullptr, key, nullptr);
        EVP_DecryptInit_ex(decrypt, EVP_aes_256_gcm(), nullptr, key, nullptr);
    }
    ~RawGcm()
    {
        EVP_CIPHER_CTX_free(encrypt);
        EVP_CIPHER_CTX_free(decrypt);
    }
    bool seal()
    {
        int n = 0;
        ++*reinterpret_cast<quint64*>(nonce);
        return EVP_EncryptInit_ex(encrypt, nullptr, nullptr, nullptr, nonce) == 1
               && EVP_EncryptUpdate(encrypt, nullptr, &n, reinterpret_cast<const unsigned char*>(aad.constData()),
                                    int(aad.size()))
                      == 1
               && EVP_EncryptUpdate(encrypt, sealed, &n, reinterpret_cast<const unsigned char*>(plaintext.constData()),
                                    int(plaintext.size()))
                      == 1
               && EVP_EncryptFinal_ex(encrypt, sealed + n, &n) == 1
               && EVP_CIPHER_CTX_ctrl(encrypt, EVP_CTRL_GCM_GET_TAG, 16, tag) == 1;
    }
    bool open()
    {
        int n = 0;
        return EVP_DecryptInit_ex(decrypt, nullptr, nullptr, nullptr, nonce) == 1
               && EVP_DecryptUpdate(decrypt, nullptr, &n, reinterpret_cast<const unsigned char*>(aad.constData()),
                                    int(aad.size()))
                      == 1
               && EVP_DecryptUpdate(decrypt, opened, &n, sealed, int(plaintext.size())) == 1
               && EVP_CIPHER_CTX_ctrl(decrypt, EVP_CTRL_GCM_SET_TAG, 16, tag) == 1
               && EVP_DecryptFinal_ex(decrypt, opened + n, &n) == 1;
    }
};

void checkValueSize(benchmark::State& state)
{
    if (kValue.toUtf8().size() != 32) {
        state.SkipWithError("the value is not 32 bytes");
    }
}

void BM_EncryptRaw(benchmark::State& state)
{
    checkValueSize(state);
    RawGcm raw;
    for (auto _ : state) {
        if (!raw.seal()) {
            state.SkipWithError("seal failed");
        }
        benchmark::DoNotOptimize(raw.tag);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncryptRaw)->Name("Encrypt32/raw");

void BM_EncryptField(benchmark::State& state)
{
    checkValueSize(state);
    const DataEncryptionService service(kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.encryptField(kValue, kContext));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncryptField)->Name("Encrypt32/ours");

void BM_DecryptRaw(benchmark::State& state)
{
    RawGcm raw;
    raw.seal();
    for (auto _ : state) {
        if (!raw.open()) {
            state.SkipWithError("open failed");
        }
        benchmark::DoNotOptimize(raw.opened);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecryptRaw)->Name("Decrypt32/raw");

void BM_DecryptField(benchmark::State& state)
{
    const DataEncryptionService service(kKey);
    const QString cipherText = service.encryptField(kValue, kContext);
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.decryptField(cipherText, kContext));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecryptField)->Name("Decrypt32/ours");

const RecordIdInput kIdInput =
    RecordIdInput::dailyStatus(QStringLiteral("3f2c9a1e-5d4b-4c2a-9e7f-1a2b3c4d5e6f"), QStringLiteral("2024-09-02"));

// A plain HMAC-SHA256 of the same input bytes under a 32-byte key, as OpenSSL's one call makes it.
void BM_HmacRaw(benchmark::State& state)
{
    const QByteArray input = kIdInput.text().toUtf8();
    unsigned char mac[32];
    unsigned int length = 0;
    for (auto _ : state) {
        HMAC(EVP_sha256(), kKey.constData(), int(kKey.size()),
             reinterpret_cast<const unsigned char*>(input.constData()), std::size_t(input.size()), mac, &length);
        benchmark::DoNotOptimize(mac);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HmacRaw)->Name("DeterministicId/raw");

void BM_DeterministicId(benchmark::State& state)
{
    const DataEncryptionService service(kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.deterministicId(kIdInput));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeterministicId)->Name("DeterministicId/ours");

// The same against a keyed context reused per call, the fastest plain form OpenSSL offers.
void BM_HmacKeyedRaw(benchmark::State& state)
{
    const QByteArray input = kIdInput.text().toUtf8();
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* keyed = EVP_MAC_CTX_new(hmac);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
    EVP_MAC_init(keyed, reinterpret_cast<const unsigned char*>(kKey.constData()), std::size_t(kKey.size()), params);
    unsigned char mac[32];
    std::size_t length = 0;
    for (auto _ : state) {
        EVP_MAC_init(keyed, nullptr, 0, nullptr);
        EVP_MAC_update(keyed, reinterpret_cast<const unsigned char*>(input.constData()), std::size_t(input.size()));
        EVP_MAC_final(keyed, mac, &length, sizeof mac);
        benchmark::DoNotOptimize(mac);
    }
    EVP_MAC_CTX_free(keyed);
    EVP_MAC_free(hmac);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HmacKeyedRaw)->Name("DeterministicIdKeyedHmac/raw");

void BM_DeterministicIdAgainstKeyed(benchmark::State& state)
{
    BM_DeterministicId(state);
}
BENCHMARK(BM_DeterministicIdAgainstKeyed)->Name("DeterministicIdKeyedHmac/ours");

}  // namespace
}  // namespace sorvantik

int main(int argc, char** argv)
{
    return sorvantik::bench::runSideBySide(argc, argv);
}
