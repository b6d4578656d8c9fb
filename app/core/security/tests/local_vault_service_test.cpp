/*
 * Drives LocalVaultService through its public calls on a VaultDevice, then looks behind it at the
 * keychain items, the decoded record, the preferences and what the lock listener heard. The clock
 * moves only by advance(), and single keychain or preference calls can be made to fail by name,
 * such as write:lock_vault. The tests go from enrolment and the wrong-PIN ladder to repair at
 * start, a sweep of failures over every changing operation, and the two biometric slots. Most
 * begin with enrolled(), which returns the data key that later unlocks must give back.
 */
#include "app/core/security/tests/vault_fixture.h"

#include "app/core/security/vault_unreadable.h"
#include "packages/crypto/primitives/secure_random.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::VaultDevice;

// Waits for the coroutine and hands on its result. An exception inside the task comes out here,
// which the test for unreadable records relies on.
template<typename T>
T awaited(QCoro::Task<T> task)
{
    return test::waitFor(std::move(task));
}

const QString kPin = QStringLiteral("123456");
const QString kOtherPin = QStringLiteral("654321");
const QString kWrongPin = QStringLiteral("000000");

// Stands for a sign-in that is still current. Tests for an ended one pass a lambda that returns
// false.
bool signedIn()
{
    return true;
}

// Saves the plain copy before enrolling, so that tests can see enrolment remove it. The check is
// an EXPECT because gtest's ASSERT macros return without a value and do not compile in a function
// that returns one.
QByteArray enrolled(VaultDevice& device, bool withBiometric = false, const QString& pin = kPin)
{
    const QByteArray dek = secureRandomBytes(32);
    awaited(device.storage->saveDek(QString::fromLatin1(dek.toBase64())));
    const VaultChange change = awaited(device.vault->enroll(dek, pin, signedIn, withBiometric));
    EXPECT_TRUE(std::holds_alternative<VaultChanged>(change));
    return dek;
}

// The data key an unlock opened, or empty.
QByteArray opened(VaultUnlock outcome)
{
    if (auto* open = std::get_if<VaultOpened>(&outcome)) {
        QByteArray bytes = open->dek.bytes();
        // QByteArray shares its buffer between copies. Detaching gives the result a buffer of its
        // own before zero() clears the key, so the returned bytes stay intact.
        bytes.detach();
        open->dek.zero();
        return bytes;
    }
    // Any refusal ends here. An empty array never equals a 32-byte key, so callers can compare the
    // result directly.
    return {};
}

TEST(LocalVaultServiceTest, EnrolSealsTheKeyUnderThePinAndRemovesThePlainCopy)
{
    VaultDevice device;
    const QByteArray dek = enrolled(device);
    EXPECT_FALSE(device.item(QStringLiteral("user_dek")));
    ASSERT_TRUE(device.record());
    EXPECT_EQ(device.record()->failed, 0);
    EXPECT_FALSE(device.record()->bio);
    EXPECT_TRUE(device.vault->isLockEnabled());
    EXPECT_FALSE(device.vault->isBiometricEnabled());
    // The whole list is compared, so a second notification during enrolment would fail as well.
    EXPECT_EQ(device.listener->heard, QList<bool>{true});
    // Key order of the stored record.
    EXPECT_TRUE(device.item(QStringLiteral("lock_vault"))->startsWith(QStringLiteral("{\"v\":2,\"salt\":")));
    EXPECT_EQ(opened(awaited(device.vault->unlockWithPin(kPin))), dek);
}

TEST(LocalVaultServiceTest, WrongPinLadderWaitsCountsAndWipesAtTheTenth)
{
    VaultDevice device;
    enrolled(device, true);
    struct Step
    {
        int failed;
        int waitSeconds;
    };
    // Each row holds the count after one more wrong PIN and the wait it causes. The rows build on
    // each other on one device, so their order matters.
    const Step ladder[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 30}, {6, 60}, {7, 120}, {8, 300}, {9, 600}};
    for (const Step& step : ladder) {
        SCOPED_TRACE(step.failed);
        const Instant failedAt = device.clock->now();
        EXPECT_TRUE(std::holds_alternative<WrongPin>(awaited(device.vault->unlockWithPin(kWrongPin))));
        const auto record = device.record();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->failed, step.failed);
        // Below the fifth failure no wait is stored at all, so the next attempt runs without
        // moving the clock.
        if (step.waitSeconds == 0) {
            EXPECT_FALSE(record->until);
            continue;
        }
        // For the fifth failure at time T the wait ends at T + 30. At T + 29 the right PIN still
        // gets LockedOut and the count stays 5; at T + 30 the next row's wrong PIN is tried and
        // raises it to 6.
        const Instant until = failedAt.plus(std::chrono::seconds(step.waitSeconds));
        EXPECT_EQ(record->until, until);
        EXPECT_EQ(awaited(device.vault->attemptState()).until, until);
        // Within the wait even the right PIN is neither tried nor counted.
        device.advance(step.waitSeconds - 1);
        const VaultUnlock early = awaited(device.vault->unlockWithPin(kPin));
        ASSERT_TRUE(std::holds_alternative<LockedOut>(early));
        EXPECT_EQ(std::get<LockedOut>(early).until, until);
        EXPECT_EQ(device.record()->failed, step.failed);
        // The last second puts the clock exactly on the end of the wait, which already counts as
        // over.
        device.advance(1);
    }
    // The tenth failure erases the record and the count with it, so even the right PIN then finds
    // NoVault. Enrolment had removed the plain key, so this device no longer holds the data key in
    // any form.
    EXPECT_TRUE(std::holds_alternative<VaultWiped>(awaited(device.vault->unlockWithPin(kWrongPin))));
    EXPECT_FALSE(device.item(QStringLiteral("lock_vault")));
    EXPECT_FALSE(device.item(QStringLiteral("bio_local_kek_a")));
    EXPECT_FALSE(device.item(QStringLiteral("user_dek")));
    EXPECT_FALSE(device.hasPref("lock_enabled"));
    EXPECT_FALSE(device.hasPref("lock_biometric_enabled"));
    EXPECT_EQ(device.listener->heard.last(), false);
    EXPECT_TRUE(std::holds_alternative<NoVault>(awaited(device.vault->unlockWithPin(kPin))));
}

TEST(LocalVaultServiceTest, RightPinAfterFourFailuresResetsTheCount)
{
    VaultDevice device;
    const QByteArray dek = enrolled(device);
    // Four is the highest count without a wait, so the right PIN below is tried at once.
    for (int i = 0; i < 4; ++i) {
        awaited(device.vault->unlockWithPin(kWrongPin));
    }
    EXPECT_EQ(device.record()->failed, 4);
    EXPECT_EQ(opened(awaited(device.vault->unlockWithPin(kPin))), dek);
    EXPECT_EQ(device.record()->failed, 0);
    // Without a wait the field is left out of the stored text, not written with an empty value.
    EXPECT_FALSE(device.item(QStringLiteral("lock_vault"))->contains(QStringLiteral("until")));
}

TEST(LocalVaultServiceTest, UnlocksStartedTogetherNeverLoseACount)
{
    VaultDevice device;
    enrolled(device);
    // Both attempts are started before either is awaited. If they overlapped, both could read a
    // count of 0 and both write 1; run one after the other on the chain they give 1 and then 2.
    auto first = device.vault->unlockWithPin(kWrongPin);
    auto second = device.vault->unlockWithPin(kWrongPin);
    awaited(std::move(first));
    awaited(std::move(second));
    EXPECT_EQ(device.record()->failed, 2);
}

TEST(LocalVaultServiceTest, UnreadableRecordsAreRefusedAsForeignFormat)
{
    const QString secret = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    const QString salt = QString::fromLatin1(QByteArray(16, 's').toBase64());
    // v and extra go into the JSON as they are, so a case can change the type of a value; extra
    // has to begin with its own comma. The arg() call with several strings replaces all markers in
    // one pass.
    const auto recordText = [&](const QString& v, const QString& saltText, const QString& secretText,
                                const QString& extra) {
        return QStringLiteral("{\"v\":%1,\"salt\":\"%2\",\"secret\":\"%3\",\"wrap\":\"w\",\"failed\":0%4}")
            .arg(v, saltText, secretText, extra);
    };
    // These two accepted records show that the template itself is valid, so a refusal below comes
    // from the one thing each case changes.
    EXPECT_TRUE(VaultRecord::decode(recordText(QStringLiteral("2"), salt, secret, {})));
    EXPECT_TRUE(VaultRecord::decode(
        recordText(QStringLiteral("2"), salt, secret, QStringLiteral(",\"bio\":\"b\",\"until\":5"))));
    // The limits lie next to accepted values: slot b is read but c is not, a secret needs 32 bytes
    // and not 31, and until must be a JSON integer, so 5 passes while 1.5 and a quoted 5 do not.
    const QString broken[] = {
        recordText(QStringLiteral("1"), salt, secret, {}),
        recordText(QStringLiteral("2"), salt, QString::fromLatin1(QByteArray(31, 'k').toBase64()), {}),
        recordText(QStringLiteral("2"), QString(), secret, {}),
        recordText(QStringLiteral("2"), salt, secret, QStringLiteral(",\"bio\":\"c\"")),
        recordText(QStringLiteral("2"), salt, secret, QStringLiteral(",\"until\":1.5")),
        recordText(QStringLiteral("2"), salt, secret, QStringLiteral(",\"until\":\"5\"")),
        QStringLiteral("[]"),
        QStringLiteral("kein JSON"),
    };
    for (const QString& text : broken) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(VaultRecord::decode(text));
        VaultDevice device;
        // Placed straight into the keychain, since the service has no way to store such a text
        // itself.
        device.keychain->items.insert({SecureStorageService::kItemGroup, QStringLiteral("lock_vault")},
                                      {text, {SecureStorageService::kItemGroup, false, false}});
        // An unreadable record must throw instead of answering NoVault or WrongPin. The caller can
        // then tell a damaged vault from an absent one, and no failure is counted against a PIN
        // that was not tried.
        try {
            awaited(device.vault->unlockWithPin(kPin));
            ADD_FAILURE() << "no VaultUnreadable";
        } catch (const VaultUnreadable& error) {
            EXPECT_EQ(error.message(), QStringLiteral("VaultUnreadable: fremdes Format"));
        }
        // Treated as no record by the quiet readers, as a holding vault by the sign-in.
        EXPECT_FALSE(awaited(device.vault->attemptState()).until);
        EXPECT_EQ(awaited(device.vault->persistDekAtRest(QStringLiteral("ZGVr"), signedIn)), DekAtRest::vaultHolds);
    }
}

TEST(LocalVaultServiceTest, DataKeyAtRestOnlyWithoutAVault)
{
    VaultDevice device;
    // There is no vault yet, so only the ended sign-in can be the reason for the refusal.
    EXPECT_EQ(awaited(device.vault->persistDekAtRest(QStringLiteral("ZGVr"), [] { return false; })),
              DekAtRest::signInEnded);
    EXPECT_FALSE(device.item(QStringLiteral("user_dek")));
    EXPECT_EQ(awaited(device.vault->persistDekAtRest(QStringLiteral("ZGVr"), signedIn)), DekAtRest::written);
    EXPECT_EQ(device.item(QStringLiteral("user_dek")), QStringLiteral("ZGVr"));

    enrolled(device);
    // enrolled() writes user_dek itself, so the call log is emptied first; otherwise the count
    // below could not be 0.
    device.keychain->calls.clear();
    EXPECT_EQ(awaited(device.vault->persistDekAtRest(QStringLiteral("ZGVr"), signedIn)), DekAtRest::vaultHolds);
    EXPECT_EQ(device.keychain->count(QStringLiteral("write:user_dek")), 0);
}

TEST(LocalVaultServiceTest, EnrolForAnEndedSignInWritesNothing)
{
    VaultDevice device;
    // Called directly and not through enrolled(), which would save a plain key first and leave the
    // keychain filled. Both stores must stay empty, so the sign-in has to be checked before the
    // first write.
    const VaultChange change = awaited(device.vault->enroll(
        secureRandomBytes(32), kPin, [] { return false; }, true));
    EXPECT_TRUE(std::holds_alternative<VaultChangeFailed>(change));
    EXPECT_TRUE(device.keychain->items.isEmpty());
    EXPECT_TRUE(device.prefsStore->values.isEmpty());
}

TEST(LocalVaultServiceTest, ChangePinAndDisableCheckTheCurrentPin)
{
    VaultDevice device;
    const QByteArray dek = enrolled(device);

    const VaultChange refused = awaited(device.vault->changePin(kWrongPin, kOtherPin));
    ASSERT_TRUE(std::holds_alternative<VaultChangeRefused>(refused));
    EXPECT_TRUE(std::holds_alternative<WrongPin>(std::get<VaultChangeRefused>(refused).refusal));
    // A wrong current PIN counts here just as in an unlock. Otherwise changing the PIN would allow
    // guesses without limit.
    EXPECT_EQ(device.record()->failed, 1);

    EXPECT_TRUE(std::holds_alternative<VaultChanged>(awaited(device.vault->changePin(kPin, kOtherPin))));
    EXPECT_TRUE(std::holds_alternative<WrongPin>(awaited(device.vault->unlockWithPin(kPin))));
    EXPECT_EQ(opened(awaited(device.vault->unlockWithPin(kOtherPin))), dek);

    // The old PIN is refused after the change. That counts one failure, which causes no wait, so
    // the next call with the new PIN goes through.
    EXPECT_TRUE(std::holds_alternative<VaultChangeRefused>(awaited(device.vault->disable(kPin))));
    EXPECT_TRUE(std::holds_alternative<VaultChanged>(awaited(device.vault->disable(kOtherPin))));
    EXPECT_FALSE(device.item(QStringLiteral("lock_vault")));
    // Switching the lock off has to put the plain key back, because the record that goes away held
    // the only other copy.
    EXPECT_EQ(device.item(QStringLiteral("user_dek")), QString::fromLatin1(dek.toBase64()));
    EXPECT_FALSE(device.hasPref("lock_enabled"));
    EXPECT_FALSE(device.hasPref("lock_biometric_enabled"));
    // Neither the PIN change nor the refused attempts reached the listener; it hears only real
    // switches of the lock.
    EXPECT_EQ(device.listener->heard, (QList<bool>{true, false}));
}

TEST(LocalVaultServiceTest, GraceSecondsDefaultToSixty)
{
    VaultDevice device;
    EXPECT_EQ(device.vault->graceSeconds(), 60);
    // Zero is a value of its own and must not be taken for an unset preference, which would give
    // 60 again.
    awaited(device.vault->setGraceSeconds(0));
    EXPECT_EQ(device.vault->graceSeconds(), 0);
}

// Start-up repair from the three facts: record, plain key, lock flag.
TEST(LocalVaultServiceTest, ReconcileAtStartResolvesEveryCombination)
{
    struct Case
    {
        const char* name;
        bool record;
        bool plainKey;
        bool flag;
        bool lockOn;
    };
    // A record without a plain key keeps the lock on even if the flag is gone, since it holds the
    // only copy of the key. With both present the flag decides: if unset, enrolment never
    // finished, so the vault goes and the plain key stays; if set, the vault stays and the plain
    // key goes.
    const Case cases[] = {
        {"nothing", false, false, false, false},
        {"stray flag", false, true, true, false},
        {"interrupted enrolment", true, true, false, false},
        {"plain key beside the record", true, true, true, true},
        {"flag missing", true, false, false, true},
        {"consistent", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VaultDevice device;
        // Every case starts from a complete enrolment and then takes facts away or adds them.
        // Enrolment has removed the plain key, so the rows that need one insert it again.
        const QByteArray dek = enrolled(device, true);
        if (!c.record) {
            device.keychain->items.remove({SecureStorageService::kItemGroup, QStringLiteral("lock_vault")});
        }
        if (c.plainKey) {
            device.keychain->items.insert({SecureStorageService::kItemGroup, QStringLiteral("user_dek")},
                                          {QString::fromLatin1(dek.toBase64()), {}});
        }
        if (!c.flag) {
            device.prefsStore->values.remove(QStringLiteral("lock_enabled"));
        }
        // Set to the wrong value on purpose: the start must rebuild this preference from the slot
        // named in the record, or remove it when the lock is off.
        device.prefsStore->values.insert(QStringLiteral("lock_biometric_enabled"), false);
        device.restart();

        EXPECT_EQ(awaited(device.vault->reconcileAtStart()).lockEnabled, c.lockOn);
        EXPECT_EQ(device.hasPref("lock_enabled"), c.lockOn);
        EXPECT_EQ(device.record().has_value(), c.lockOn);
        EXPECT_EQ(device.item(QStringLiteral("user_dek")).has_value(), c.plainKey && !c.lockOn);
        // Without a record nothing can use the slot, so a leftover one has to be cleared as well.
        EXPECT_EQ(device.item(QStringLiteral("bio_local_kek_a")).has_value(), c.lockOn);
        if (c.lockOn) {
            EXPECT_TRUE(device.vault->isBiometricEnabled());
        } else {
            EXPECT_FALSE(device.hasPref("lock_biometric_enabled"));
        }
    }
}

TEST(LocalVaultServiceTest, ReconcileKeepsTheFlagWhenTheRecordIsUnreadable)
{
    VaultDevice device;
    enrolled(device);
    // A failed read does not prove that the record is absent. Taking it for absent would switch
    // the lock off while the vault still exists.
    device.keychain->failingCalls.insert(QStringLiteral("read:lock_vault"));
    device.restart();
    EXPECT_TRUE(awaited(device.vault->reconcileAtStart()).lockEnabled);
    EXPECT_TRUE(device.hasPref("lock_enabled"));
}

// ---- crash points ----

enum class Op { enroll, changePin, disable, biometricOn, biometricOff };

// What a run must still be able to show after the failure: the data key, and each PIN that may
// open the record.
struct CrashRun
{
    QByteArray dek;
    QStringList pins;
};

CrashRun prepare(VaultDevice& device, Op op)
{
    CrashRun run{secureRandomBytes(32), {kPin}};
    awaited(device.storage->saveDek(QString::fromLatin1(run.dek.toBase64())));
    // biometricOn starts without a slot so that it has one to create; the other enrolled
    // operations start with one, which they have to move or remove.
    if (op != Op::enroll) {
        awaited(device.vault->enroll(run.dek, kPin, signedIn, op != Op::biometricOn));
    }
    return run;
}

VaultChange perform(VaultDevice& device, Op op, CrashRun& run)
{
    switch (op) {
    case Op::enroll:
        return awaited(device.vault->enroll(run.dek, kPin, signedIn, true));
    case Op::changePin:
        // Added before the call, because a failure halfway may leave either the old record or the
        // new one, and each is acceptable as long as one of the two PINs opens it.
        run.pins.append(kOtherPin);
        return awaited(device.vault->changePin(kPin, kOtherPin));
    case Op::disable:
        return awaited(device.vault->disable(kPin));
    case Op::biometricOn:
        return awaited(device.vault->setBiometric(kPin, true));
    case Op::biometricOff:
        return awaited(device.vault->setBiometric(kPin, false));
    }
    return VaultChangeFailed{};
}

// Runs 5 operations against 13 failures, 65 cases in all, each on a fresh device. Whatever step
// fails, the next start must arrive at a state where flag, record, plain key and slots fit
// together and the data key can still be reached.
TEST(LocalVaultServiceTest, AFailureAtAnyStepLeavesAStateTheStartRepairs)
{
    const QStringList keychainFailures{
        QStringLiteral("write:lock_vault"),       QStringLiteral("remove:lock_vault"),
        QStringLiteral("write:user_dek"),         QStringLiteral("remove:user_dek"),
        QStringLiteral("write:bio_local_kek_a"),  QStringLiteral("write:bio_local_kek_b"),
        QStringLiteral("remove:bio_local_kek_a"), QStringLiteral("remove:bio_local_kek_b"),
    };
    const QStringList prefFailures{
        QStringLiteral("set:lock_enabled"),
        QStringLiteral("remove:lock_enabled"),
        QStringLiteral("set:lock_biometric_enabled"),
        QStringLiteral("remove:lock_biometric_enabled"),
    };
    QStringList failures = keychainFailures + prefFailures;
    failures.append(QStringLiteral("durability"));

    for (const Op op : {Op::enroll, Op::changePin, Op::disable, Op::biometricOn, Op::biometricOff}) {
        for (const QString& failure : failures) {
            SCOPED_TRACE(QStringLiteral("op %1, failing %2").arg(static_cast<int>(op)).arg(failure).toStdString());
            VaultDevice device;
            CrashRun run = prepare(device, op);
            // The failure is set only after prepare(), so it hits the operation under test and not
            // the set-up.
            if (keychainFailures.contains(failure)) {
                device.keychain->failingCalls.insert(failure);
            } else if (prefFailures.contains(failure)) {
                device.prefsStore->failing.insert(failure);
            } else {
                device.durability->failing = true;
            }
            // The result is ignored on purpose: the stored state has to be repairable whether the
            // operation reported success or failure.
            perform(device, op, run);

            // The process ends here; the next start repairs.
            device.keychain->failingCalls.clear();
            device.prefsStore->failing.clear();
            device.durability->failing = false;
            device.restart();
            const bool lockOn = awaited(device.vault->reconcileAtStart()).lockEnabled;

            const auto record = device.record();
            EXPECT_EQ(lockOn, record.has_value());
            EXPECT_EQ(device.vault->isLockEnabled(), record.has_value());
            const auto plain = device.item(QStringLiteral("user_dek"));
            // Exactly one copy may remain. Both would leave the key readable beside the vault;
            // neither would lose it, which the next check rules out.
            EXPECT_FALSE(record && plain) << "record and plain key both kept";
            if (!record) {
                EXPECT_EQ(plain, QString::fromLatin1(run.dek.toBase64())) << "data key lost";
                EXPECT_FALSE(device.hasPref("lock_biometric_enabled"));
                continue;
            }
            EXPECT_EQ(device.vault->isBiometricEnabled(), record->bio.has_value());
            // An empty bio equals neither slot, so a record without biometrics demands that both
            // items are gone, and one with a slot that only this slot remains.
            EXPECT_EQ(device.item(QStringLiteral("bio_local_kek_a")).has_value(), record->bio == BioSlot::a);
            EXPECT_EQ(device.item(QStringLiteral("bio_local_kek_b")).has_value(), record->bio == BioSlot::b);
            QByteArray dek;
            // The old PIN is tried first. If the new record is in place this costs one counted
            // failure, too few for a wait, so the second PIN can follow at once.
            for (const QString& pin : run.pins) {
                if (dek.isEmpty()) {
                    dek = opened(awaited(device.vault->unlockWithPin(pin)));
                }
            }
            EXPECT_EQ(dek, run.dek) << "no PIN opens the vault";
            if (record->bio) {
                EXPECT_EQ(opened(awaited(device.vault->unlockWithBiometric())), run.dek) << "slot does not open";
            }
        }
    }
}

// ---- biometric slots ----

TEST(LocalVaultServiceTest, SwitchingBiometricsOnAgainRotatesTheSlot)
{
    VaultDevice device;
    const QByteArray dek = enrolled(device, true);
    EXPECT_EQ(device.record()->bio, BioSlot::a);
    EXPECT_TRUE(device.vault->isBiometricEnabled());

    // Each new biometric key goes into the slot not in use: from a to b here, and back to a with
    // the PIN change below. The old slot therefore never has to be overwritten in place.
    EXPECT_TRUE(std::holds_alternative<VaultChanged>(awaited(device.vault->setBiometric(kPin, true))));
    EXPECT_EQ(device.record()->bio, BioSlot::b);
    EXPECT_FALSE(device.item(QStringLiteral("bio_local_kek_a")));
    EXPECT_TRUE(device.item(QStringLiteral("bio_local_kek_b")));
    EXPECT_EQ(opened(awaited(device.vault->unlockWithBiometric())), dek);

    // A new PIN means a new PIN key, so the bytes in the old slot would no longer open the wrap;
    // the slot has to be renewed along with the record.
    EXPECT_TRUE(std::holds_alternative<VaultChanged>(awaited(device.vault->changePin(kPin, kOtherPin))));
    EXPECT_EQ(device.record()->bio, BioSlot::a);
    EXPECT_FALSE(device.item(QStringLiteral("bio_local_kek_b")));
    EXPECT_EQ(opened(awaited(device.vault->unlockWithBiometric())), dek);

    EXPECT_TRUE(std::holds_alternative<VaultChanged>(awaited(device.vault->setBiometric(kOtherPin, false))));
    EXPECT_FALSE(device.record()->bio);
    EXPECT_FALSE(device.item(QStringLiteral("bio_local_kek_a")));
    EXPECT_FALSE(device.vault->isBiometricEnabled());
    EXPECT_TRUE(std::holds_alternative<BiometricNotUsed>(awaited(device.vault->unlockWithBiometric())));
}

TEST(LocalVaultServiceTest, ABadSlotDropsBiometrics)
{
    // One slot cannot be decoded at all; the other decodes to 32 bytes that do not open the wrap.
    // Both must end the same way.
    const QString badSlots[] = {QStringLiteral("kein Base64!"), QString::fromLatin1(QByteArray(32, 'x').toBase64())};
    for (const QString& slot : badSlots) {
        SCOPED_TRACE(slot.toStdString());
        VaultDevice device;
        enrolled(device, true);
        device.keychain->items[{SecureStorageService::kItemGroup, QStringLiteral("bio_local_kek_a")}].value = slot;
        EXPECT_TRUE(std::holds_alternative<BiometricNotUsed>(awaited(device.vault->unlockWithBiometric())));
        EXPECT_FALSE(device.record()->bio);
        EXPECT_FALSE(device.vault->isBiometricEnabled());
        EXPECT_FALSE(device.item(QStringLiteral("bio_local_kek_a")));
        EXPECT_FALSE(device.item(QStringLiteral("bio_local_kek_b")));
        // A damaged slot is no wrong PIN. Counting it would bring the user closer to erasure
        // without a single guess.
        EXPECT_EQ(device.record()->failed, 0);
    }
}

TEST(LocalVaultServiceTest, BiometricUnlockRespectsTheWaitAndResetsTheCount)
{
    VaultDevice device;
    const QByteArray dek = enrolled(device, true);
    // Five failures are the first count with a wait, 30 seconds. Biometrics must not offer a way
    // around it.
    for (int i = 0; i < 5; ++i) {
        awaited(device.vault->unlockWithPin(kWrongPin));
    }
    EXPECT_TRUE(std::holds_alternative<LockedOut>(awaited(device.vault->unlockWithBiometric())));
    device.advance(30);
    EXPECT_EQ(opened(awaited(device.vault->unlockWithBiometric())), dek);
    EXPECT_EQ(device.record()->failed, 0);
    EXPECT_FALSE(device.record()->until);
}

TEST(LocalVaultServiceTest, BiometricUnlockWithoutSlotReadsNoSlotAndARefusedReadChangesNothing)
{
    VaultDevice device;
    enrolled(device, false);
    device.keychain->calls.clear();
    // The record names no slot, so the answer must come without touching the slot items; the
    // emptied call log shows that.
    EXPECT_TRUE(std::holds_alternative<BiometricNotUsed>(awaited(device.vault->unlockWithBiometric())));
    EXPECT_FALSE(device.keychain->calls.join(u',').contains(QStringLiteral("bio_local_kek")));

    VaultDevice withSlot;
    enrolled(withSlot, true);
    // A read that fails says nothing about what the slot holds, so biometrics stay switched on and
    // can be tried again. This differs from ABadSlotDropsBiometrics, where the read works but its
    // content is useless.
    withSlot.keychain->failingCalls.insert(QStringLiteral("read:bio_local_kek_a"));
    EXPECT_TRUE(std::holds_alternative<BiometricNotUsed>(awaited(withSlot.vault->unlockWithBiometric())));
    EXPECT_EQ(withSlot.record()->bio, BioSlot::a);
    EXPECT_TRUE(withSlot.vault->isBiometricEnabled());
}

TEST(LocalVaultServiceTest, UnlockedDekRefusesItsBytesOnceZeroed)
{
    UnlockedDek dek(QByteArray(32, 'k'));
    EXPECT_EQ(dek.base64(), QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    // After this the bytes must be refused. Handing them out would let a caller store or use zeros
    // as if they were the key.
    dek.zero();
    EXPECT_TRUE(dek.isZeroed());
    try {
        (void)dek.base64();
        ADD_FAILURE() << "no StateError";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Der Schlüssel ist schon genullt"));
    }
}

class ThrowingLocalAuth final : public LocalAuth
{
public:
    bool isAvailable() const override { throw StateError(QStringLiteral("kaputt")); }
    QCoro::Task<bool> authenticate(QString) override { co_return false; }
};

class AnsweringLocalAuth final : public LocalAuth
{
public:
    bool answer = false;
    bool isAvailable() const override { return answer; }
    QCoro::Task<bool> authenticate(QString) override { co_return answer; }
};

TEST(LocalVaultServiceTest, BiometricAvailabilityIsFalseUnlessThePlugInSaysYes)
{
    // The authenticator is a temporary, but it lives until the end of the full expression.
    // Awaiting inside that expression keeps it alive while its coroutine runs.
    EXPECT_FALSE(awaited(LocalAuthBiometricAuthenticator(std::make_shared<ThrowingLocalAuth>()).isAvailable()));
    EXPECT_FALSE(awaited(LocalAuthBiometricAuthenticator(nullptr).isAvailable()));
    auto localAuth = std::make_shared<AnsweringLocalAuth>();
    EXPECT_FALSE(awaited(LocalAuthBiometricAuthenticator(localAuth).isAvailable()));
    // The same plug-in now says yes, which shows that the false answers before were not simply
    // fixed.
    localAuth->answer = true;
    EXPECT_TRUE(awaited(LocalAuthBiometricAuthenticator(localAuth).isAvailable()));
}

}  // namespace
}  // namespace sorvantik
