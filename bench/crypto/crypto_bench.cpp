#include "app/core/security/key_management_service.h"
#include "packages/crypto/argon2id.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/hkdf_sha256.h"

#include <benchmark/benchmark.h>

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

void BM_EncryptField(benchmark::State& state)
{
    const DataEncryptionService service(QByteArray(32, '\x11'));
    const QString value = QStringLiteral("Müller-Lüdenscheidt");
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.encryptField(value, kContext));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncryptField);

void BM_DecryptField(benchmark::State& state)
{
    const DataEncryptionService service(QByteArray(32, '\x11'));
    const QString cipherText = service.encryptField(QStringLiteral("Müller-Lüdenscheidt"), kContext);
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.decryptField(cipherText, kContext));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecryptField);

void BM_DeterministicId(benchmark::State& state)
{
    const DataEncryptionService service(QByteArray(32, '\x11'));
    const RecordIdInput input = RecordIdInput::dailyStatus(QStringLiteral("3f2c9a1e-5d4b-4c2a-9e7f-1a2b3c4d5e6f"),
                                                           QStringLiteral("2024-09-02"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.deterministicId(input));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeterministicId);

}  // namespace
}  // namespace sorvantik

BENCHMARK_MAIN();
