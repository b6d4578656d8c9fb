/*
 * Checks that a teardown, once journalled, is carried through even if a step fails, and that
 * records which no longer apply are dropped without touching the device. A begin call writes a
 * record bound to a token digest; settling compares it with the token in the keychain, runs the
 * steps and removes the record only when all have succeeded. Failures are injected into keychain,
 * preferences, durability, database and data folder. A sign-out removes data and account, a
 * revocation only the keys and the lock, and a pending sign-out takes precedence over a revocation
 * of the same sign-in.
 */
#include "app/core/teardown/tests/teardown_fixture.h"
#include "packages/observability/condition.h"
#include "packages/observability/tests/recording_reporter.h"

#include <QFile>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::TeardownTest;

const QString kToken = QStringLiteral("eyJ.anmeldung.sig");

class TeardownJournalTest : public TeardownTest
{
protected:
    // Token, data key, vault, lock and account preferences, and a school year in the database.
    void prepareSignedInDevice()
    {
        test::waitFor(teardown()->adoptToken(kToken));
        test::waitFor(device.storage->saveDek(QStringLiteral("ZGVr")));
        test::waitFor(device.storage->saveVault(QStringLiteral("{}")));
        test::waitFor(device.prefs->write(PrefKeys::lockEnabled, true));
        test::waitFor(device.prefs->write(PrefKeys::lastLocalSyncAt, QStringLiteral("2026-12-01T08:00:00Z")));
        test::waitFor(device.prefs->write(PrefKeys::syncClientId, QStringLiteral("geraet-1")));
        const auto db = database();
        db->armWrites();
        // Replaces the row if it is already there: after a revocation the rows stay, and the case
        // loop prepares the same device again.
        test::waitFor(db->execute(
            QStringLiteral("INSERT OR REPLACE INTO school_years VALUES ('y1', 'label', 'config', 1700000000)")));
    }
    qint64 schoolYears()
    {
        // COUNT returns one row even for an empty table, so first() has something to read. After a
        // sign-out the query opens a fresh database and yields 0.
        return test::waitFor(database()->select(QStringLiteral("SELECT COUNT(*) AS n FROM school_years")))
            .first()
            .integer(QStringLiteral("n"));
    }
    static QString failureOf(const TeardownSettled& settled)
    {
        // Outcomes other than an incomplete one give an empty string, so a check for a message
        // also fails when the teardown unexpectedly succeeded.
        const auto* incomplete = std::get_if<TeardownIncomplete>(&settled.outcome());
        return incomplete ? incomplete->failure.message() : QString();
    }
};

TEST_F(TeardownJournalTest, AFailedStepLeavesTheRecordAndTheNextSettlingFinishesIt)
{
    // `step` is the name expected in the failure message; `inject` breaks exactly that step and
    // `heal` undoes it before the second settling.
    struct Case
    {
        TeardownKind kind;
        const char* step;
        std::function<void()> inject;
        std::function<void()> heal;
    };
    // Saved before any case changes the variable, because the last case has to put it back for the
    // fixture.
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QString notAFolder = QString::fromUtf8(home) + QStringLiteral("/kein-ordner");
    // Builds an injector for one keychain call. Only the pointer is captured, which is enough
    // because the callers pass string literals.
    auto failKeychain = [this](const char* call) {
        return [this, call] { device.keychain->failingCalls.insert(QString::fromLatin1(call)); };
    };
    auto healKeychain = [this] { device.keychain->failingCalls.clear(); };
    const std::vector<Case> cases = {
        {TeardownKind::revoked, "Geräte-Sperre", failKeychain("remove:lock_vault"), healKeychain},
        {TeardownKind::revoked, "Schlüssel", failKeychain("remove:user_dek"), healKeychain},
        {TeardownKind::revoked, "Token", failKeychain("remove:jwt_token"), healKeychain},
        {TeardownKind::revoked, "Dauerhaft", [this] { device.durability->failing = true; },
         [this] { device.durability->failing = false; }},
        {TeardownKind::signOut, "Geräte-Sperre", failKeychain("remove:lock_vault"), healKeychain},
        {TeardownKind::signOut, "Sicherer Speicher", failKeychain("removeGroup:sorvantik"), healKeychain},
        {TeardownKind::signOut, "Dauerhaft", [this] { device.durability->failing = true; },
         [this] { device.durability->failing = false; }},
        {TeardownKind::signOut, "Lokale Daten",
         [this] {
             // The trigger aborts each DELETE on school_years, so wiping the rows fails while the
             // connection itself keeps working.
             test::waitFor(database()->execute(QStringLiteral(
                 "CREATE TEMP TRIGGER refuse_wipe BEFORE DELETE ON school_years BEGIN SELECT RAISE(ABORT, "
                 "'gesperrt'); END")));
         },
         [this] {
             database()->armWrites();
             // A temporary trigger belongs to its connection and disappears with it. IF EXISTS
             // lets the heal succeed whether or not the failed settling closed that connection.
             test::waitFor(database()->execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.refuse_wipe")));
         }},
        {TeardownKind::signOut, "Konto-Einstellungen",
         [this] { device.prefsStore->throwing.insert(QStringLiteral("remove:lastLocalSyncAt")); },
         [this] { device.prefsStore->throwing.clear(); }},
        {TeardownKind::signOut, "Lokale Datenbank",
         [&] {
             // Creates a plain file and makes it the data home, so no folder can be found or
             // created beneath it and the database step fails.
             QFile file(notAFolder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             qputenv("XDG_DATA_HOME", notAFolder.toUtf8());
         },
         [&] { qputenv("XDG_DATA_HOME", home); }},
    };
    for (const Case& c : cases) {
        const QString step = QString::fromUtf8(c.step);
        const QString label = teardownKindLabel(c.kind);
        SCOPED_TRACE((label + QStringLiteral(" / ") + step).toStdString());
        prepareSignedInDevice();
        c.inject();
        // The fault is already active here, so beginning has to work in spite of it. The
        // revocation gets no token and takes its digest from the keychain, which is why both kinds
        // must carry the digest of kToken.
        const TeardownRecord record = c.kind == TeardownKind::revoked
                                          ? test::waitFor(journal()->beginRevocation(LoginReason::revokedDevice)).record
                                          : test::waitFor(journal()->beginSignOut(kToken));
        EXPECT_EQ(record.token, tokenDigest(kToken));
        EXPECT_EQ(stored(), record.encode());

        // The message must open with the kind's label and name the broken step followed by a
        // colon, for instance "Token: ". "Journal: " must be absent, since keeping the record is
        // intended and not a failure of its own.
        const TeardownSettled first = test::waitFor(journal()->settle(record));
        EXPECT_TRUE(failureOf(first).startsWith(label + QStringLiteral(" unvollständig – ")));
        EXPECT_TRUE(failureOf(first).contains(step + QStringLiteral(": "))) << failureOf(first).toStdString();
        EXPECT_FALSE(failureOf(first).contains(QStringLiteral("Journal: ")));
        // The record must be unchanged after the failure, because the second settling has nothing
        // else to go by.
        EXPECT_EQ(stored(), record.encode());

        c.heal();
        // Runs from the stored record alone. Steps that succeeded the first time may find their
        // items already gone, and that must count neither as a failure nor as a stale record.
        const TeardownSettled second = test::waitFor(journal()->settle());
        EXPECT_TRUE(std::holds_alternative<TeardownDone>(second.outcome())) << failureOf(second).toStdString();
        EXPECT_FALSE(stored());
        EXPECT_FALSE(item("jwt_token"));
        EXPECT_FALSE(item("user_dek"));
        EXPECT_FALSE(item("lock_vault"));
        EXPECT_FALSE(device.hasPref("lock_enabled"));
        // A revocation keeps the data and the account; a sign-out removes them, not the device's own.
        const bool revoked = c.kind == TeardownKind::revoked;
        EXPECT_EQ(device.prefs->read(PrefKeys::lastLocalSyncAt).has_value(), revoked);
        EXPECT_TRUE(device.hasPref("sync_client_id"));
        EXPECT_EQ(schoolYears(), revoked ? 1 : 0);
        // Set by both kinds; discarding the deliveries is a separate call with its own test.
        EXPECT_EQ(device.prefs->read(PrefKeys::staleDeliveries), true);
    }
}

TEST_F(TeardownJournalTest, StaleAndUnreadableRecordsFallWithoutAStep)
{
    // Installed before the first record is read, so that no report is missed.
    test::LogCapture capture;
    prepareSignedInDevice();

    // A sign-out bound to no token, and another sign-in's sign-out, while this sign-in's token is here.
    for (const std::optional<QString>& token :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("eyJ.frueher.sig"))}) {
        // Neither the missing digest nor that of another token matches the token in the keychain.
        // The sign-out is therefore stale: its record goes, while key and rows of the current
        // sign-in stay.
        const TeardownRecord record = test::waitFor(journal()->beginSignOut(token));
        const TeardownSettled settled = test::waitFor(journal()->settle());
        EXPECT_TRUE(std::holds_alternative<TeardownStale>(settled.outcome()));
        EXPECT_FALSE(stored());
        EXPECT_TRUE(item("user_dek"));
        EXPECT_EQ(schoolYears(), 1);
    }

    // One defect each: another version, an unknown kind, no reason, a token that is not a string,
    // and text that is not JSON.
    const QStringList unreadable = {
        QStringLiteral(R"({"v":2,"kind":"revoked","reason":"revoked"})"),
        QStringLiteral(R"({"v":1,"kind":"wipe","reason":"revoked"})"),
        QStringLiteral(R"({"v":1,"kind":"signOut"})"),
        QStringLiteral(R"({"v":1,"kind":"signOut","reason":"signed_out","token":7})"),
        QStringLiteral("kein json"),
    };
    for (const QString& text : unreadable) {
        SCOPED_TRACE(text.toStdString());
        // Emptied for each text, so the count below covers one pending() and one settle().
        // Together they must report the unreadable record once.
        capture.reporter->reports.clear();
        test::waitFor(device.prefs->write(PrefKeys::teardownPending, text));
        EXPECT_FALSE(journal()->pending());
        const TeardownSettled settled = test::waitFor(journal()->settle());
        EXPECT_TRUE(std::holds_alternative<NoTeardownPending>(settled.outcome()));
        EXPECT_FALSE(stored());
        ASSERT_EQ(capture.reporter->reports.size(), 1u);
        try {
            // The reporter stores the error as an exception pointer; throwing it again is the way
            // to get at its type and name.
            std::rethrow_exception(capture.reporter->reports[0].error);
        } catch (const ConditionReport& report) {
            EXPECT_EQ(report.reportName(), QStringLiteral("AuthCondition.teardownJournalUnreadable"));
        } catch (...) {
            ADD_FAILURE() << "no condition report";
        }
    }
    // None of the unreadable texts may have led to a removal, even those that name a kind.
    EXPECT_TRUE(item("user_dek"));
    EXPECT_TRUE(std::holds_alternative<NoTeardownPending>(test::waitFor(journal()->settle()).outcome()));

    // A missing "token" and a null one read alike.
    const auto withNull =
        TeardownRecord::decode(QStringLiteral(R"({"v":1,"kind":"signOut","reason":"x","token":null})"));
    ASSERT_TRUE(withNull);
    // A missing digest is left out when encoding and not written as null, so equal records have
    // equal text and can be compared as strings.
    EXPECT_EQ(withNull->encode(), QStringLiteral(R"({"v":1,"kind":"signOut","reason":"x"})"));
}

TEST_F(TeardownJournalTest, ASignOutOutranksARevocationOfTheSameSignIn)
{
    prepareSignedInDevice();
    const TeardownRecord signOut = test::waitFor(journal()->beginSignOut(kToken));
    // The sign-out for the same token is already stored and removes more, so the revocation must
    // not overwrite it. Its own record exists only in the returned value.
    const RevocationBegun revocation = test::waitFor(journal()->beginRevocation(LoginReason::sessionRevoked, kToken));
    EXPECT_EQ(stored(), signOut.encode());

    // The revocation's steps run; the sign-out stays for the next opportunity.
    const TeardownSettled settled = test::waitFor(journal()->settleRevocation(revocation));
    EXPECT_TRUE(std::holds_alternative<TeardownDone>(settled.outcome()));
    EXPECT_FALSE(item("user_dek"));
    EXPECT_EQ(stored(), signOut.encode());
    // The revocation has removed the token, yet the sign-out is still pending; dropping it here
    // would leave the rows on the device.
    EXPECT_EQ(journal()->pending(), signOut);

    // A stored revocation gives way to a sign-out.
    test::waitFor(device.storage->saveAuthToken(kToken));
    const RevocationBegun again = test::waitFor(journal()->beginRevocation(LoginReason::sessionRevoked, kToken));
    // Written by hand, because the sign-out still in the slot kept beginRevocation() from storing
    // its record.
    test::waitFor(device.prefs->write(PrefKeys::teardownPending, again.record.encode()));
    const TeardownRecord replacing = test::waitFor(journal()->beginSignOut(kToken));
    EXPECT_EQ(stored(), replacing.encode());

    // Another sign-in's sign-out does not hold back this sign-in's revocation.
    const TeardownRecord foreign = test::waitFor(journal()->beginSignOut(QStringLiteral("eyJ.frueher.sig")));
    // The stored sign-out carries the digest of another token, so it has no precedence here and is
    // replaced. Otherwise this sign-in's revocation would be lost on a restart.
    const RevocationBegun own = test::waitFor(journal()->beginRevocation(LoginReason::sessionRevoked, kToken));
    EXPECT_NE(stored(), foreign.encode());
    EXPECT_EQ(stored(), own.record.encode());
}

TEST_F(TeardownJournalTest, ARevocationStaysBoundToTheRefusedTokenAndIsNeverStaleWithoutADigest)
{
    prepareSignedInDevice();
    // Bound to the token the server refused, not to whatever the keychain holds now.
    const QString refused = QStringLiteral("eyJ.abgelehnt.sig");
    // The keychain still holds kToken, while the refused token is a different one, as when a late
    // refusal meets a newer sign-in.
    const RevocationBegun bound = test::waitFor(journal()->beginRevocation(LoginReason::sessionRevoked, refused));
    EXPECT_EQ(bound.record.token, tokenDigest(refused));
    // The digests differ, so the revocation is stale and the current data key survives.
    EXPECT_TRUE(std::holds_alternative<TeardownStale>(test::waitFor(journal()->settleRevocation(bound)).outcome()));
    EXPECT_TRUE(item("user_dek"));

    // A revocation journalled without a digest (its token read failed) still removes key and token.
    const TeardownRecord unbound{TeardownKind::revoked, QStringLiteral("revoked_device"), std::nullopt};
    test::waitFor(device.prefs->write(PrefKeys::teardownPending, unbound.encode()));
    const TeardownSettled settled = test::waitFor(journal()->settle());
    EXPECT_TRUE(std::holds_alternative<TeardownDone>(settled.outcome()));
    EXPECT_FALSE(item("jwt_token"));
    EXPECT_FALSE(item("user_dek"));
    EXPECT_FALSE(item("lock_vault"));
    EXPECT_FALSE(stored());
    EXPECT_EQ(schoolYears(), 1);
}

TEST_F(TeardownJournalTest, AJournalThatCannotBeWrittenDoesNotStopTheTeardown)
{
    prepareSignedInDevice();
    // Only writing the record fails; the other preferences can still be changed.
    device.prefsStore->failing.insert(QStringLiteral("set:teardown_pending"));
    const RevocationBegun begun = test::waitFor(journal()->beginRevocation(LoginReason::sessionRevoked));
    EXPECT_FALSE(stored());
    // `begun` carries the record in memory, so the steps run although nothing was stored. Only the
    // retry after a restart is lost.
    EXPECT_TRUE(std::holds_alternative<TeardownDone>(test::waitFor(journal()->settleRevocation(begun)).outcome()));
    EXPECT_FALSE(item("user_dek"));
}

TEST_F(TeardownJournalTest, StaleDeliveriesAreDiscardedOnceAndAFailureKeepsTheFlag)
{
    prepareSignedInDevice();
    // Beginning the sign-out is enough to set the flag; no settling is needed for it.
    test::waitFor(journal()->beginSignOut(kToken));
    deliveries->failing = true;
    EXPECT_THROW(test::waitFor(journal()->discardStaleDeliveries()), StateError);
    // The flag may fall only after a successful discard, or the old deliveries would never be
    // tried again.
    EXPECT_EQ(device.prefs->read(PrefKeys::staleDeliveries), true);
    deliveries->failing = false;
    test::waitFor(journal()->discardStaleDeliveries());
    // The flag is gone by now, so this call does nothing. Of three calls, only the failed and the
    // successful one reach the delivery service, which gives two discards and two withdrawn
    // notices.
    test::waitFor(journal()->discardStaleDeliveries());
    EXPECT_EQ(deliveries->discards, 2);
    EXPECT_FALSE(device.prefs->read(PrefKeys::staleDeliveries));
    EXPECT_EQ(toasts->withdrawn, (QList<NoticeTopic>{NoticeTopic::leftSave, NoticeTopic::leftSave}));
}

}  // namespace
}  // namespace sorvantik
