/*
 * Plays a device that was used before, starts the app again over the same stores and checks what
 * the recovery makes of interrupted sign-outs, leftover restore files and unfinished saves. The
 * tests seed keychain, preferences, files or the delivery fake, then call start(), which rebuilds
 * the root and runs recoverAtStart to its end. Results are read from the recorded navigation,
 * toasts and keychain calls, and from whether a session is open.
 */
#include "app/core/session/start_up_recovery.h"
#include "app/core/session/tests/session_fixture.h"
#include "app/core/teardown/teardown_record.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Teardown records carry a digest of a token. Sharing this constant lets a test write a record
// that matches the stored login, or deliberately one that does not.
const QString kStartUpToken = QStringLiteral("eyJ.start.sig");

// The start-up recovery on fakes: keychain and preferences in memory, toasts, router and file
// delivery recorded, the database in the test's own folder.
class StartUpRecoveryTest : public test::SessionTest
{
protected:
    // A device that was signed in before this start, with its data key kept in the keychain.
    void signedInBefore()
    {
        test::waitFor(device.storage->saveAuthToken(kStartUpToken));
        test::waitFor(device.storage->saveDek(kDek));
        // The preferences and the keychain mark hold the same id, as on a device whose
        // installation has not changed. Change both together.
        test::waitFor(
            device.prefs->write(PrefKeys::syncClientId, QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7")));
        test::waitFor(device.storage->writeDeviceMark(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7")));
        test::waitFor(device.prefs->write(PrefKeys::deviceMarkArmed, true));
    }
    // A new process over the same stores.
    void start()
    {
        // The lock state lives outside the root and would survive the rebuild, so it is reset as a
        // new process would find it. The root is built after the restart and before the recovery,
        // which reads its providers.
        resetDeviceLockStore();
        device.restart();
        buildRoot({});
        test::waitFor(recoverAtStart(root()));
    }
    bool sessionOpen() { return root().read(sessionControllerProvider) != nullptr; }
    // Returns void because ASSERT_TRUE needs that; a failure leaves this helper but not the
    // calling test.
    void touch(const QString& name)
    {
        QFile file(pathIn(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(StartUpRecoveryTest, TheStepsRunInTheirOrder)
{
    // An earlier installation noted and a sign-out interrupted: every step has something to do.
    signedInBefore();
    test::waitFor(device.prefs->write(PrefKeys::earlierInstallPending, true));
    const TeardownRecord record{TeardownKind::signOut, QStringLiteral("signed_out"), tokenDigest(kStartUpToken)};
    test::waitFor(device.prefs->write(PrefKeys::teardownPending, record.encode()));
    // Seeding made keychain calls too. Clearing them leaves just those of the start.
    device.keychain->calls.clear();
    start();
    const QStringList calls = device.keychain->calls;
    // Mark seen, earlier keychain deleted, mark rewritten, journal settled, vault reconciled.
    const QStringList order{"read:device_mark", "removeGroup:sorvantik", "write:device_mark", "read:jwt_token",
                            "read:lock_vault"};
    // Each search begins one past the last hit, so other calls may lie in between but the order
    // must hold. Starting at -1 makes the first search begin at 0; after a hit at 3 the next
    // begins at 4. A missing call gives -1 and fails the comparison.
    qsizetype previous = -1;
    for (const QString& call : order) {
        SCOPED_TRACE(call.toStdString());
        const qsizetype at = calls.indexOf(call, previous + 1);
        EXPECT_GT(at, previous);
        previous = at;
    }
    EXPECT_EQ(navigator->locations, QStringList{"/login?reason=signed_out"});
    // The mark was rewritten during this start, and it has to be armed again afterwards.
    EXPECT_EQ(device.prefs->read(PrefKeys::deviceMarkArmed), true);
    EXPECT_FALSE(sessionOpen());
}

TEST_F(StartUpRecoveryTest, AnInterruptedSignOutFinishesAndOpensAtTheLoginWithoutASession)
{
    signedInBefore();
    // The digest matches the stored token, so the sign-out concerns this very login and has to be
    // completed.
    const TeardownRecord record{TeardownKind::signOut, QStringLiteral("signed_out"), tokenDigest(kStartUpToken)};
    test::waitFor(device.prefs->write(PrefKeys::teardownPending, record.encode()));
    start();
    EXPECT_EQ(navigator->locations, QStringList{"/login?reason=signed_out"});
    EXPECT_FALSE(sessionOpen());
    // The record has to go once the work is done, or the next start would find the sign-out
    // pending again.
    EXPECT_FALSE(device.prefs->read(PrefKeys::teardownPending));
    EXPECT_FALSE(device.item(QStringLiteral("user_dek")));
    // The device mark outlives the sign-out.
    EXPECT_TRUE(device.keychain->valueOf(SecureStorageService::kDeviceMarkGroup, QStringLiteral("device_mark")));
}

TEST_F(StartUpRecoveryTest, AStaleRevocationIsDroppedAndTheSessionReopens)
{
    signedInBefore();
    // This digest belongs to another token than the stored one, so the revocation does not concern
    // the current login. It is dropped, and the kept data key can open the session without a visit
    // to the login page.
    const TeardownRecord record{TeardownKind::revoked, QStringLiteral("revoked"), tokenDigest(QStringLiteral("alt"))};
    test::waitFor(device.prefs->write(PrefKeys::teardownPending, record.encode()));
    start();
    EXPECT_TRUE(navigator->locations.isEmpty());
    EXPECT_FALSE(device.prefs->read(PrefKeys::teardownPending));
    EXPECT_TRUE(sessionOpen());
}

TEST_F(StartUpRecoveryTest, WithTheDeviceLockOnNoSessionOpens)
{
    signedInBefore();
    // The vault receives the same key that signedInBefore kept in the keychain, so the session
    // stays closed because of the lock and not for want of a key.
    test::waitFor(device.vault->enroll(
        QByteArray::fromBase64(kDek.toLatin1()), QStringLiteral("2468"), [] { return true; }, false));
    start();
    // start() has just reset the lock store, so the locked state seen here was established anew
    // during the start.
    EXPECT_TRUE(deviceLockedNow());
    EXPECT_FALSE(sessionOpen());
}

TEST_F(StartUpRecoveryTest, RestoreLeftoversGoAndOnlyAnIncomingFileIsAnnouncedOnce)
{
    // A pre-restore file is removed silently, whereas an incoming file also tells the user that
    // the restore was interrupted.
    touch(QStringLiteral("sorvantik_v2.sqlite.pre-restore"));
    start();
    EXPECT_FALSE(QFileInfo::exists(pathIn(QStringLiteral("sorvantik_v2.sqlite.pre-restore"))));
    EXPECT_TRUE(toasts->shown.isEmpty());

    touch(QStringLiteral("sorvantik_v2.sqlite.incoming"));
    touch(QStringLiteral("sorvantik_v2.sqlite.incoming-wal"));
    start();
    EXPECT_FALSE(QFileInfo::exists(pathIn(QStringLiteral("sorvantik_v2.sqlite.incoming"))));
    EXPECT_FALSE(QFileInfo::exists(pathIn(QStringLiteral("sorvantik_v2.sqlite.incoming-wal"))));
    // A recorded toast reads kind|text|button|topic|detail, and empty parts keep their separator.
    // Two incoming files lead to a single toast.
    EXPECT_EQ(toasts->shown,
              QStringList{
                  "info|Die Wiederherstellung wurde unterbrochen. Deine Daten sind unverändert.|Verstanden|restore|"});
}

TEST_F(StartUpRecoveryTest, InterruptedSavesAreSummedUpOnceAndOldVersionsOffered)
{
    struct Case
    {
        const char* name;
        InterruptedSaves saves;
        bool staleDeliveries;
        QStringList shown;
    };
    const LeftSave report{QStringLiteral("Noten 7a.xlsx"), true};
    const QString unsure =
        QStringLiteral("Ob eine unterbrochen gespeicherte Datei vollständig ist, lässt sich nicht sagen.");
    const QString offer = QStringLiteral("Ob eine unterbrochen gespeicherte Datei vollständig ist, lässt sich nicht "
                                         "sagen; ihre alte Fassung liegt bereit.");
    // The first number counts saves that arrived complete, the next two those taken back: {0, 1,
    // 1} gives one summary and not two. A left save adds its own toast, which names the file when
    // the old version is offered.
    const std::vector<Case> cases = {
        {"gelöscht und zurückgenommen",
         {0, 1, 1, {}},
         false,
         {"info|Ein unterbrochenes Speichern ist zurückgenommen, die angefangene Datei ist gelöscht oder "
          "leer.|Verstanden|interruptedSave|"}},
        {"angekommen, eine alte Fassung",
         {1, 0, 0, {report}},
         false,
         {"info|Ein unterbrochenes Speichern ist trotzdem vollständig angekommen.|Verstanden|interruptedSave|",
          "info|" + offer + "|Alte Fassung speichern|leftSave|Noten 7a.xlsx"}},
        {"Auslieferungen eines beendeten Kontos",
         {0, 0, 0, {report}},
         true,
         {"info|" + unsure + "|Verstanden|leftSave|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the cases, and the whole list is compared below.
        toasts->shown.clear();
        deliveries->interrupted = c.saves;
        // The last case has the same left save as the one before, but with this flag the offer and
        // the file name disappear from the toast. It comes last, so no earlier case can see the
        // flag.
        if (c.staleDeliveries) {
            test::waitFor(device.prefs->write(PrefKeys::staleDeliveries, true));
        }
        start();
        EXPECT_EQ(toasts->shown, c.shown);
    }
}

TEST_F(StartUpRecoveryTest, AnOldVersionIsSavedOnceASessionIsOpen)
{
    const LeftSave save{QStringLiteral("Klassenliste.pdf"), true};
    deliveries->interrupted = {0, 0, 0, {save}};
    // The answer the delivery fake gives when the old version is saved.
    deliveries->leftOutcome = LeftVersionSaved{};
    start();
    // Must stop the test when it fails, since first() below needs an entry.
    ASSERT_EQ(toasts->actions.size(), 1);
    toasts->shown.clear();
    // Nobody was signed in before this start, so no session is open. The press saves nothing yet,
    // but it has to be remembered.
    toasts->actions.first().onPressed();
    EXPECT_EQ(toasts->shown,
              QStringList{"info|Die alte Fassung lässt sich nach dem Entsperren oder Anmelden speichern.|||"});
    EXPECT_TRUE(deliveries->savedLeft.isEmpty());

    // Opening the session is enough to carry out the remembered request; the button is not pressed
    // again.
    controller()->open(dekKey(), signIn());
    // The save runs after open() has returned, so the test waits for it before comparing.
    ASSERT_TRUE(test::waitUntil([&] { return !deliveries->savedLeft.isEmpty(); }));
    EXPECT_EQ(deliveries->savedLeft, QList<LeftSave>{save});
    EXPECT_EQ(toasts->shown.last(), QStringLiteral("success|Die alte Fassung ist gespeichert.|||"));

    // Later saves of the process are offered, and withdrawn when a newer save replaces them.
    deliveries->reportLeftSave(LeftSave{QStringLiteral("Noten 5b.xlsx"), true});
    EXPECT_TRUE(toasts->shown.last().endsWith(QStringLiteral("|Alte Fassung speichern|leftSave|Noten 5b.xlsx")));
    deliveries->supersede(QStringLiteral("Noten 5b.xlsx"));
    // The withdrawal names the topic and not the file.
    EXPECT_EQ(toasts->withdrawn.last(), NoticeTopic::leftSave);
}

}  // namespace
}  // namespace sorvantik
