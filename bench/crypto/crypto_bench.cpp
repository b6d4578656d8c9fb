#include "app/core/security/key_management_service.h"
#include "packages/crypto/primitives/aes_gcm_context.h"
#include "packages/crypto/primitives/argon2id.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/primitives/hkdf_sha256.h"
#include "packages/crypto/primitives/hmac_sha256.h"
#include "packages/crypto/primitives/hmac_sha256_context.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <sys/prctl.h>

namespace sorvantik {
namespace {

const FieldCryptoContext kContext{QStringLiteral("3f2c9a1e-5d4b-4c2a-9e7f-1a2b3c4d5e6f"),
                                  FieldId(QStringLiteral("students.encrypted_last_name"))};

// One login derivation as the worker runs it: Argon2id with the real parameters, then two HKDFs.
// raw: with huge pages refused to the process, as on a kernel that gives them only where asked and
// the working memory were taken from the heap; ours: its memory advised onto 2 MiB pages.
void BM_LoginDerivation(benchmark::State& state, bool hugePages)
{
    const Argon2Params params = KeyManagementService::standardParams();
    const QByteArray password = QStringLiteral("ein gutes Kennwort").toUtf8();
    const QByteArray salt(16, '\x2a');
    if (!hugePages && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
        state.SkipWithError("huge pages could not be refused");
        return;
    }
    for (auto _ : state) {
        const QByteArray master = argon2id(password, salt, params);
        benchmark::DoNotOptimize(hkdfSha256(master, {}, "sorvantik:auth-key:v1", 32));
        benchmark::DoNotOptimize(hkdfSha256(master, {}, "sorvantik:kek:v1", 32));
    }
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}
BENCHMARK_CAPTURE(BM_LoginDerivation, raw, false)
    ->Name("LoginDerivation/raw")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoginDerivation, ours, true)
    ->Name("LoginDerivation/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->UseRealTime();

// A 32-byte field value (UTF-8), the size the targets are set for.
const QString kValue = QStringLiteral("Müller-Lüdenscheidt, Annemarie");
const QByteArray kKey(32, '\x11');

// OpenSSL's AES-256-GCM at its fastest, through the primitive's thin class (the bench itself may not
// call OpenSSL): a context keyed once, the nonce counted up (no random generator), the field's
// associated data, 32 bytes sealed into a fixed buffer. What the text format, the random nonce and
// the Qt strings add shows as the ratio.
struct RawGcm
{
    AesGcmContext cipher{kKey};
    QByteArray aad = kContext.aad() + QByteArray(9, '\x01');
    QByteArray plaintext = kValue.toUtf8();
    alignas(8) char nonce[12] = {};
    char sealed[64];
    char opened[64];

    void seal()
    {
        ++*reinterpret_cast<quint64*>(nonce);
        cipher.seal(QByteArrayView(nonce, 12), plaintext, {aad}, sealed);
    }
    void open()
    {
        cipher.open(QByteArrayView(nonce, 12), QByteArrayView(sealed, plaintext.size() + 16), {aad}, opened);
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
        raw.seal();
        benchmark::DoNotOptimize(raw.sealed);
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
        raw.open();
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

// A plain HMAC-SHA256 of the same input bytes under a 32-byte key, keyed anew for each call.
void BM_HmacRaw(benchmark::State& state)
{
    const QByteArray input = kIdInput.text().toUtf8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(hmacSha256(kKey, input));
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

// The same against a keyed context restarted per call, the fastest plain form OpenSSL offers.
void BM_HmacKeyedRaw(benchmark::State& state)
{
    const QByteArray input = kIdInput.text().toUtf8();
    HmacSha256Context keyed(kKey);
    char mac[HmacSha256Context::kLength];
    for (auto _ : state) {
        keyed.mac(input, mac);
        benchmark::DoNotOptimize(mac);
    }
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
