#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "app/core/webuntis/tests/web_untis_client_fixture.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/core/webuntis/untis_sync_state_repository_impl.h"
#include "app/core/webuntis/web_untis_address.h"
#include "app/core/webuntis/web_untis_credentials_commands.h"
#include "app/core/webuntis/web_untis_gateway_impl.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/webuntis/untis_gateway_exception.h"
#include "packages/webuntis/untis_import_commands.h"
#include "tests/support/in_memory_secure_store.h"

#include <gtest/gtest.h>

// The stored WebUntis credentials (only in the keychain), their test against the stand-in, their
// change with what it throws away, and the removal of the whole import.
namespace sorvantik {
namespace {

using test::WebUntisClientTest;

CalendarDay day(int y, int m, int d)
{
    return CalendarDay::of(y, m, d);
}

class WebUntisSyncServiceTest : public test::EncryptedDatabaseTest
{
protected:
    // This fixture derives from the database fixture, so the client fixture's suite set-up has to
    // be called by hand.
    static void SetUpTestSuite() { WebUntisClientTest::SetUpTestSuite(); }
    static void TearDownTestSuite() { WebUntisClientTest::TearDownTestSuite(); }

    void SetUp() override
    {
        // The base has to come first: the repositories below are made from its db and encryption.
        EncryptedDatabaseTest::SetUp();
        WebUntisClientTest::standIn().reset();
        const WebUntisAddress address =
            WebUntisAddress::of(QStringLiteral("webuntis.com"), WebUntisClientTest::standIn().origin());
        client = std::make_shared<WebUntisService>(address, clock, std::make_unique<test::ManualIdleTimer>(*clock),
                                                   WebUntisService::Limits{});
        lessons = std::make_shared<UntisLessonRepositoryImpl>(db, encryption);
        state = std::make_shared<UntisSyncStateRepositoryImpl>(db);
        // The braces fill Collaborators by position, so these seven values must keep the order of
        // its declaration; members after them keep their defaults. The last one checks a server
        // name by building a URL from it and dropping the result: a name the address refuses
        // throws, and that is the whole check.
        service = std::make_shared<WebUntisSyncService>(WebUntisSyncService::Collaborators{
            storage,
            std::make_shared<WebUntisGatewayImpl>(client, encryption, clock),
            lessons,
            state,
            clock,
            life,
            [address](const QString& server) { (void)address.url(server, QString()); },
        });
        commands = std::make_shared<WebUntisCredentialsCommands>(service);
    }
    void TearDown() override
    {
        // The client is shut down before the database is closed.
        client->dispose();
        EncryptedDatabaseTest::TearDown();
    }

    // A lesson yesterday, one today and one next week, a marker and a rejection: what a school
    // change throws away in part.
    void importSomething()
    {
        QList<UntisLessonEntity> rows;
        for (const CalendarDay date : {day(2025, 9, 16), day(2025, 9, 17), day(2025, 9, 24)}) {
            UntisLessonEntity lesson;
            // The id is the ISO date, so the tests can read from the ids which days are left.
            lesson.id = date.toIso();
            lesson.date = date;
            rows.append(lesson);
        }
        test::waitFor(lessons->syncLessonsTransact(rows, {}));
        test::waitFor(state->setWeekMarkers({day(2025, 9, 15)}, clock->now()));
        // Stored in the same table as the week marker, so one import makes markerRows return 2.
        test::waitFor(state->setRejection(UntisRejection::ofCode(-8509), clock->now()));
    }

    // Sorted, because the result is compared with a fixed list. ISO dates sort by day.
    QStringList storedLessons() { return texts(QStringLiteral("SELECT id FROM untis_lessons ORDER BY id")); }
    int markerRows() { return static_cast<int>(count(QStringLiteral("SELECT COUNT(*) FROM untis_sync_markers"))); }

    static inline const QString kServer = WebUntisClientTest::kServer;
    static inline const QString kSchool = WebUntisClientTest::kSchool;
    static inline const QString kUser = WebUntisClientTest::kUser;
    static inline const QString kPassword = WebUntisClientTest::kPassword;

    // Wednesday 17 September 2025, noon UTC.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(Instant::utc(2025, 9, 17));
    std::shared_ptr<test::InMemorySecureStore> keychain = std::make_shared<test::InMemorySecureStore>();
    // Needs keychain to be declared above it, as members are initialised in that order.
    std::shared_ptr<SecureStorageService> storage = std::make_shared<SecureStorageService>(keychain);
    std::shared_ptr<SessionLife> life = std::make_shared<SessionLife>();
    std::shared_ptr<WebUntisService> client;
    std::shared_ptr<UntisLessonRepositoryImpl> lessons;
    std::shared_ptr<UntisSyncStateRepositoryImpl> state;
    std::shared_ptr<WebUntisSyncService> service;
    std::shared_ptr<WebUntisCredentialsCommands> commands;
};

// A credential test works on the values it is given: the keychain stays empty whether they are
// right or wrong. A wrong password throws with the server's code and is logged without the
// password.
TEST_F(WebUntisSyncServiceTest, ATestLogsInAndOutAndStoresNothingAWrongPasswordIsReportedAsRefusal)
{
    test::waitFor(service->testCredentials(kPassword, kSchool, kServer, kUser));
    EXPECT_TRUE(keychain->items.isEmpty());
    EXPECT_EQ(WebUntisClientTest::methods(), (QStringList{"authenticate"}));

    test::LogCapture capture;
    // Caught by hand and not with EXPECT_THROW, because the code has to be read from the
    // exception.
    try {
        test::waitFor(service->testCredentials(QStringLiteral("falsch"), kSchool, kServer, kUser));
        ADD_FAILURE() << "a wrong password passed";
    } catch (const UntisGatewayException& error) {
        EXPECT_EQ(error.code(), -8504);
    }
    EXPECT_TRUE(keychain->items.isEmpty());
    EXPECT_FALSE(test::waitFor(service->getStoredCredentials()));
    // A refusal the teacher can mend is a warning, not an error report; the password is in no line.
#ifndef NDEBUG
    EXPECT_TRUE(
        test::LogCapture::lines().contains(QStringLiteral("W [webuntis] WebUntis-Verbindungstest nicht möglich")))
        << test::LogCapture::lines().join(u'\n').toStdString();
#endif
    EXPECT_TRUE(capture.reporter->reports.empty());
    // Goes through all captured lines, so a new log message that carries the password fails here
    // as well.
    for (const QString& line : test::LogCapture::lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("falsch"))) << line.toStdString();
    }

    // After the session ended a failure is not reported at all.
    life->end();
    // Ending the life silences the report and not the failure: the caller still gets the
    // exception.
    EXPECT_THROW(test::waitFor(service->testCredentials(QStringLiteral("falsch"), kSchool, kServer, kUser)),
                 UntisGatewayException);
    EXPECT_TRUE(capture.reporter->reports.empty());
}

// A new password keeps the import. A new school or server removes the lessons from today on and
// both markers, and leaves the past: with today at 17 September, the lesson of the 16th stays
// while those of the 17th and 24th go.
TEST_F(WebUntisSyncServiceTest, AChangeOfServerOrSchoolThrowsAwayWhatCameFromTheOldSchool)
{
    struct Case
    {
        const char* name;
        QString server;
        QString school;
        QString password;
        QStringList lessonsLeft;
        // 2 is the week marker plus the rejection, 0 means that both are gone.
        int markersLeft;
    };
    const QStringList all{"2025-09-16", "2025-09-17", "2025-09-24"};
    const QList<Case> cases{
        {"only the password", kServer, kSchool, QStringLiteral("neu"), all, 2},
        {"the school", kServer, QStringLiteral("Andere Schule"), kPassword, {"2025-09-16"}, 0},
        {"the server", QStringLiteral("other"), kSchool, kPassword, {"2025-09-16"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old login back for each case, since the case before has replaced it. What is
        // thrown away depends on how the new values differ from these.
        test::waitFor(storage->saveWebUntisData(kServer, kSchool, kUser, kPassword, QStringLiteral("17")));
        // Removes what the case before left, over a range wide enough for all test dates.
        test::waitFor(lessons->clearLessonsInRange(DaySpan(day(2000, 1, 1), day(2100, 1, 1))));
        importSomething();

        EXPECT_TRUE(isWriteOk(test::waitFor(commands->updateCredentials(c.password, c.school, c.server, kUser))));
        EXPECT_EQ(storedLessons(), c.lessonsLeft);
        EXPECT_EQ(markerRows(), c.markersLeft);
        EXPECT_EQ(test::waitFor(service->getStoredCredentials()),
                  (UntisCredentials{c.server, c.school, kUser, c.password}));
        // The command is not given a person id, and the stored one must survive the change.
        EXPECT_EQ(test::waitFor(storage->getWebUntisData()).value(QStringLiteral("personId")), QStringLiteral("17"));
    }
    // The import recorded a rejection with code -8509. The change of server in the last case has
    // cleared it, so the old school's refusal does not stand against the new one.
    EXPECT_EQ(test::waitFor(service->lastRejection()), std::nullopt);

    // Nothing stored, as on the first connection or after a sign-in: no other school's lessons to
    // throw away (deleting them would delete them on every device).
    test::waitFor(storage->deleteWebUntisData());
    // The lesson of the 16th is still there from the last case. It is imported again under the
    // same id, so the total is three rows and not four.
    importSomething();
    EXPECT_TRUE(isWriteOk(test::waitFor(commands->updateCredentials(kPassword, kSchool, kServer, kUser))));
    EXPECT_EQ(storedLessons(), all);
}

// Takes the stored login through its states: none, partly there, kept after a refused change, and
// cleared.
TEST_F(WebUntisSyncServiceTest, StoredCredentialsAreReadClearedAndRefusedWhenTheServerIsNoHostName)
{
    EXPECT_FALSE(test::waitFor(service->getStoredCredentials()));
    test::waitFor(storage->saveWebUntisData(kServer, QString(), kUser, QString(), std::nullopt));
    // Leaves just the server and user name, as if the other entries had never been written. There
    // is no step in the loop header, because erase already returns the next entry and stepping
    // again would skip one.
    for (auto it = keychain->items.begin(); it != keychain->items.end();) {
        const bool kept = it.key().second == u"wu_server" || it.key().second == u"wu_username";
        it = kept ? std::next(it) : keychain->items.erase(it);
    }
    const std::optional<UntisCredentials> partial = test::waitFor(service->getStoredCredentials());
    // Stops the test here, as the next line reads through the optional.
    ASSERT_TRUE(partial);
    // A missing entry reads as an empty string, and the login still counts as stored.
    EXPECT_EQ(*partial, (UntisCredentials{kServer, QString(), kUser, QString()}));

    // A name the client would refuse: WriteFailure, nothing stored, nothing thrown away.
    importSomething();
    // The server name is checked before anything is written. The refusal comes back as an outcome
    // and not as an exception, and the old login and all three lessons stay.
    const WriteOutcome<> refused =
        test::waitFor(commands->updateCredentials(kPassword, kSchool, QStringLiteral("evil.example/#"), kUser));
    EXPECT_TRUE(std::holds_alternative<WriteFailure>(refused));
    EXPECT_EQ(test::waitFor(service->getStoredCredentials())->server, kServer);
    EXPECT_EQ(storedLessons().size(), 3);

    // A second change while one runs is busy.
    auto first = commands->clearCredentials();
    // A QCoro task starts running when it is called, so the clearing is already under way here
    // although nothing has waited for it. Waiting for the first before this call would end it, and
    // the second would no longer be busy.
    auto second = commands->updateCredentials(kPassword, kSchool, kServer, kUser);
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(std::move(second))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));
    EXPECT_FALSE(test::waitFor(service->getStoredCredentials()));
    // Clearing the login throws away the same part as a change of school: today's lesson and next
    // week's go, yesterday's stays.
    EXPECT_EQ(storedLessons(), QStringList{"2025-09-16"});
    EXPECT_EQ(markerRows(), 0);
}

// The login lives in the keychain and the import in the database, so a readonly database blocks
// just the second. The command still reports success, and the clean-up it could not do becomes a
// warning in the log.
TEST_F(WebUntisSyncServiceTest, InAReadonlyAccountCredentialsStillChangeButTheImportStays)
{
    test::waitFor(storage->saveWebUntisData(kServer, kSchool, kUser, kPassword, std::nullopt));
    // Has to come before setReadonly, as it writes to the database.
    importSomething();
    test::waitFor(db->setReadonly(true));
    test::LogCapture capture;

    EXPECT_TRUE(
        isWriteOk(test::waitFor(commands->updateCredentials(kPassword, QStringLiteral("Neu"), kServer, kUser))));
    EXPECT_EQ(test::waitFor(service->getStoredCredentials())->school, QStringLiteral("Neu"));
#ifndef NDEBUG
    EXPECT_TRUE(test::LogCapture::lines().contains(
        QStringLiteral("W [webuntis] WebUntis-Zustands-Invalidierung unvollständig (Best-Effort)")));
#endif
    UntisImportCommands importCommands(lessons, state);
    EXPECT_TRUE(std::holds_alternative<WriteReadonly>(test::waitFor(importCommands.removeImportedTimetable())));
    // Neither the change of school nor the refused removal has touched a row.
    EXPECT_EQ(storedLessons().size(), 3);

    test::waitFor(db->setReadonly(false));
    EXPECT_TRUE(isWriteOk(test::waitFor(importCommands.removeImportedTimetable())));
    // Removing the import takes the past lesson too, unlike a change of school, which would have
    // left the one of the 16th.
    EXPECT_TRUE(storedLessons().isEmpty());
    EXPECT_EQ(markerRows(), 0);
    EXPECT_TRUE(test::waitFor(service->getStoredCredentials()));  // the credentials stay
}

}  // namespace
}  // namespace sorvantik
