#pragma once

#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "app/core/webuntis/tests/web_untis_client_fixture.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/core/webuntis/untis_sync_state_repository_impl.h"
#include "app/core/webuntis/web_untis_gateway_impl.h"
#include "app/core/webuntis/web_untis_sync_service.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/webuntis/analyze_importable_classes_use_case.h"
#include "packages/webuntis/fetch_teacher_timetable_use_case.h"
#include "packages/webuntis/fetch_web_untis_metadata_use_case.h"
#include "packages/webuntis/persist_untis_lessons_use_case.h"
#include "tests/support/in_memory_secure_store.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sorvantik::test {

// The synchronisation engine's side of a WebUntis session, counted.
class UntisPauseJournal final : public IUntisSyncPause
{
public:
    // Pauses may nest, so the depth is a count and not a flag: two pauses and one resume leave
    // depth at 1 and maxDepth at 2. Depth 0 at the end means as many resumes as pauses.
    void pauseDbObserver() override
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
    }
    void resumeDbObserver() override { --depth; }
    QCoro::Task<void> performSync() override
    {
        ++syncs;
        // Nothing suspends before this line, so the depth noted is that of the call itself: pause,
        // sync, resume appends 1, while a sync after the resume appends 0.
        syncDepths.append(depth);
        co_return;
    }

    int depth = 0;
    int maxDepth = 0;
    int syncs = 0;
    // The pause depth each synchronisation started at: it starts before the observer resumes.
    QList<int> syncDepths;
};

class UntisGridStore final : public ITimegridRepository
{
public:
    // The stream gives one value and ends. The list is captured when the stream is asked for, so a
    // later saveTimegrid does not reach its listener.
    Stream<TimegridUnitList> watchTimegrid() override
    {
        return Stream<TimegridUnitList>::create([units = saved](StreamSink<TimegridUnitList> sink) {
            sink.add(units);
            sink.close();
            return std::function<void()>();
        });
    }
    QCoro::Task<TimegridUnitList> getTimegrid() override { co_return saved; }
    QCoro::Task<void> saveTimegrid(TimegridUnitList units) override
    {
        saved = units;
        ++saves;
        co_return;
    }
    TimegridUnitList saved;
    // Tells a grid that was saved again unchanged from one that was not saved at all.
    int saves = 0;
};

// Germany's default school years.
class UntisDefaultBounds final : public ISchoolYearBoundsQueries
{
public:
    QCoro::Task<SchoolYearConfigSet> readConfigSet() override { co_return SchoolYearConfigSet::forCountry("DE"); }
    QCoro::Task<QMap<QString, SchoolYearConfig>> readStoredBounds() override { co_return {}; }
    QCoro::Task<SemesterShiftReport> previewSemesterShift(QString, SchoolYearConfig, SchoolYearConfig) override
    {
        co_return SemesterShiftReport{};
    }
};

class UntisClassLinks final : public IClassLinkInventory
{
public:
    // A school year without an entry gives an empty list, not a failure.
    QCoro::Task<QList<ClassLink>> linksForSchoolYear(QString schoolYear) override { co_return links.value(schoolYear); }
    QMap<QString, QList<ClassLink>> links;
};

// The whole WebUntis service over the stand-in (ephemeral port) and a real encrypted database.
class WebUntisImportTest : public EncryptedDatabaseTest
{
protected:
    // This class does not derive from WebUntisClientTest, so GoogleTest would not run that
    // fixture's suite set-up without this call.
    static void SetUpTestSuite() { WebUntisClientTest::SetUpTestSuite(); }
    static void TearDownTestSuite() { WebUntisClientTest::TearDownTestSuite(); }

    void SetUp() override
    {
        // The base provides db and encryption, from which the repositories are made, and build
        // hands the repositories on, so this order is fixed.
        EncryptedDatabaseTest::SetUp();
        standIn().reset();
        lessons = std::make_shared<UntisLessonRepositoryImpl>(db, encryption);
        state = std::make_shared<UntisSyncStateRepositoryImpl>(db);
        build();
    }
    void TearDown() override
    {
        // The client is shut down before the database that its service writes to is closed.
        client->dispose();
        EncryptedDatabaseTest::TearDown();
    }

    // A new service (and client) with the given request time-out.
    void build(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        // Empty on the call from SetUp. On a later call the old client is disposed before it is
        // replaced, which drops its session without a logout request.
        if (client) {
            client->dispose();
        }
        WebUntisService::Limits limits;
        limits.requestTimeout = timeout;
        const WebUntisAddress address = WebUntisAddress::of(QStringLiteral("webuntis.com"), standIn().origin());
        client = std::make_shared<WebUntisService>(address, clock, std::make_unique<ManualIdleTimer>(*clock), limits);
        gateway = std::make_shared<WebUntisGatewayImpl>(client, encryption, clock);
        service = make(gateway);
    }

    // Builds a service around the given gateway, so a test can put its own in front of the same
    // repositories, clock and journal. The result is returned, not stored in the service field;
    // build does that itself.
    std::shared_ptr<WebUntisSyncService> make(std::shared_ptr<IUntisGateway> with)
    {
        WebUntisSyncService::Collaborators c;
        c.secureStorage = storage;
        c.gateway = with;
        c.lessons = lessons;
        c.syncState = state;
        c.clock = clock;
        c.life = life;
        // Accepts whatever name is given, so no server name is refused at this point.
        c.checkServer = [](const QString&) {};
        c.syncPause = pause;
        c.bounds = std::make_shared<UntisDefaultBounds>();
        // Both fetch use cases get the same gateway as the service. With a different one here, a
        // test's own gateway would miss part of the traffic.
        c.fetchTimetable = std::make_shared<FetchTeacherTimetableUseCase>(with);
        c.fetchMetadata = std::make_shared<FetchWebUntisMetadataUseCase>(
            with, grid, [] { return std::optional<bool>(false); }, clock);
        c.persist = std::make_shared<PersistUntisLessonsUseCase>(lessons, state, clock);
        c.importableClasses = std::make_shared<AnalyzeImportableClassesUseCase>(lessons, links);
        // Reads the flag at the time of the call, so a test may switch readonly after the service
        // is built. It captures the fixture's address, so the service must not be used once the
        // fixture is gone.
        c.isReadonly = [this] { return readonly; };
        return std::make_shared<WebUntisSyncService>(std::move(c));
    }

    static WebUntisStandIn& standIn() { return WebUntisClientTest::standIn(); }

    void storeCredentials(const QString& password = WebUntisClientTest::kPassword)
    {
        // The last value is the person id, which is left out here.
        sorvantik::test::waitFor(storage->saveWebUntisData(WebUntisClientTest::kServer, WebUntisClientTest::kSchool,
                                                           WebUntisClientTest::kUser, password, std::nullopt));
    }

    static QStringList methods() { return WebUntisClientTest::methods(); }
    static int requestsOf(const QString& method) { return static_cast<int>(methods().count(method)); }

    int lessonRows() { return static_cast<int>(count(QStringLiteral("SELECT COUNT(*) FROM untis_lessons"))); }
    QStringList markedWeeks()
    {
        // The filter keeps other markers in the same table out, and the sort lets a test compare
        // with a fixed list.
        return texts(QStringLiteral("SELECT \"key\" FROM untis_sync_markers WHERE scope = 'week' ORDER BY \"key\""));
    }

    // Wednesday 17 September 2025, noon UTC.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::utc(2025, 9, 17));
    std::shared_ptr<InMemorySecureStore> keychain = std::make_shared<InMemorySecureStore>();
    // Members are initialised in the order of their declaration, so keychain has to stay above
    // storage.
    std::shared_ptr<SecureStorageService> storage = std::make_shared<SecureStorageService>(keychain);
    std::shared_ptr<SessionLife> life = std::make_shared<SessionLife>();
    std::shared_ptr<UntisPauseJournal> pause = std::make_shared<UntisPauseJournal>();
    std::shared_ptr<UntisGridStore> grid = std::make_shared<UntisGridStore>();
    std::shared_ptr<UntisClassLinks> links = std::make_shared<UntisClassLinks>();
    bool readonly = false;
    std::shared_ptr<WebUntisService> client;
    std::shared_ptr<WebUntisGatewayImpl> gateway;
    std::shared_ptr<UntisLessonRepositoryImpl> lessons;
    std::shared_ptr<UntisSyncStateRepositoryImpl> state;
    std::shared_ptr<WebUntisSyncService> service;
};

}  // namespace sorvantik::test
