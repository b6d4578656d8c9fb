// The full-year import of the demo teacher's school year from the stand-in on loopback: first (an
// empty device) and unchanged (the same year again), beside a bare QNetworkAccessManager POST of the
// same getTimetable requests with the same session cookie and a plain nlohmann parse of each answer.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "app/core/timetable/timegrid_repository_impl.h"
#include "app/core/webuntis/single_shot_timer.h"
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
#include "tests/support/manual_clock.h"
#include "tests/support/wait_for.h"
#include "tests/support/webuntis_stand_in.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

// Server and school go both into the device's stored sign-in data and into the raw benchmark's own
// client, so both sign in to the same school.
const QString kServer = QStringLiteral("demo");
const QString kSchool = QStringLiteral("Demo Schule");
const QString kYear = QStringLiteral("25/26");

// The school year bounds the app keeps for Germany.
class GermanBounds final : public ISchoolYearBoundsQueries
{
public:
    // The same set that importYear passes in, so the service reads equal bounds from either
    // source.
    QCoro::Task<SchoolYearConfigSet> readConfigSet() override { co_return SchoolYearConfigSet::forCountry("DE"); }
    QCoro::Task<QMap<QString, SchoolYearConfig>> readStoredBounds() override { co_return {}; }
    QCoro::Task<SemesterShiftReport> previewSemesterShift(QString, SchoolYearConfig, SchoolYearConfig) override
    {
        co_return SemesterShiftReport{};
    }
};

// No class of the device is linked yet: the import does not read links.
class NoLinks final : public IClassLinkInventory
{
public:
    QCoro::Task<QList<ClassLink>> linksForSchoolYear(QString) override { co_return {}; }
};

// The service as the session builds it, over a fresh encrypted database in its own data folder.
struct Device
{
    // Members are destroyed in reverse order: the folder stands first so that it is removed only
    // after the database and the slot that use it are gone.
    QTemporaryDir home;
    DatabaseHealth health;
    ConnectionSlot slot;
    // The one owner of the database. The shared pointer below only lends it out.
    std::unique_ptr<AppDatabase> owned;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(QByteArray(32, '\x07'));
    // Mid-September 2025: the year 25/26 is the current one.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(Instant::utc(2025, 9, 17));
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(std::make_shared<test::InMemorySecureStore>());
    std::shared_ptr<SessionLife> life = std::make_shared<SessionLife>();
    std::shared_ptr<WebUntisService> client;
    std::shared_ptr<WebUntisSyncService> service;

    explicit Device(const test::WebUntisStandIn& standIn)
    {
        // Has to be set before the connection is taken, so that the data location already points
        // into the temporary folder. The variable holds for the whole process, so two devices
        // alive at once would share the later one's folder.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        owned = std::make_unique<AppDatabase>(slot.connection(), health);
        owned->armWrites();
        // The empty deleter makes this a pointer without ownership: copies held by the
        // repositories do not keep the database alive, and none may be used once the device is
        // gone.
        database = std::shared_ptr<AppDatabase>(owned.get(), [](AppDatabase*) {});
        client =
            std::make_shared<WebUntisService>(WebUntisAddress::of(QStringLiteral("webuntis.com"), standIn.origin()),
                                              clock, std::make_unique<QtSingleShotTimer>(), WebUntisService::Limits{});
        // One gateway, one lesson repository and one state repository are shared by the service
        // and its use cases, so all of them work on the same session and the same tables.
        const auto gateway = std::make_shared<WebUntisGatewayImpl>(client, encryption, clock);
        const auto lessons = std::make_shared<UntisLessonRepositoryImpl>(database, encryption);
        const auto state = std::make_shared<UntisSyncStateRepositoryImpl>(database);
        WebUntisSyncService::Collaborators c;
        c.secureStorage = storage;
        c.gateway = gateway;
        c.lessons = lessons;
        c.syncState = state;
        c.clock = clock;
        c.life = life;
        // Accepts every server name, as the demo name needs no check here.
        c.checkServer = [](const QString&) {};
        c.bounds = std::make_shared<GermanBounds>();
        c.fetchTimetable = std::make_shared<FetchTeacherTimetableUseCase>(gateway);
        c.fetchMetadata = std::make_shared<FetchWebUntisMetadataUseCase>(
            gateway, std::make_shared<TimegridRepositoryImpl>(database, encryption),
            [] { return std::optional<bool>(false); }, clock);
        c.persist = std::make_shared<PersistUntisLessonsUseCase>(lessons, state, clock);
        c.importableClasses = std::make_shared<AnalyzeImportableClassesUseCase>(lessons, std::make_shared<NoLinks>());
        c.isReadonly = [] { return false; };
        service = std::make_shared<WebUntisSyncService>(std::move(c));
        // The import takes no credentials as arguments; they reach the service through this
        // storage, so they must be saved before the first importYear.
        test::waitFor(storage->saveWebUntisData(kServer, kSchool, QStringLiteral("mueller"),
                                                QStringLiteral("tafel-und-kreide"), std::nullopt));
    }
    // The order matters: the client stops first, then the database is closed and waited for, and
    // only then does the slot let go of its connection.
    ~Device()
    {
        client->dispose();
        test::waitFor(owned->close());
        slot.forget();
    }

    // Runs the import; false when it did not come from WebUntis whole.
    bool importYear()
    {
        const FullYearImport done =
            test::waitFor(service->syncFullYear(kYear, {}, SchoolYearConfigSet::forCountry("DE")));
        // The origin is a variant; every alternative but this one counts as a failed import, so a
        // partial year is never timed as a whole one.
        return std::holds_alternative<FromWebUntis>(done.origin);
    }

    qint64 lessonRows()
    {
        // COUNT returns one row even for an empty table, so reading the first row holds and gives
        // 0.
        const SqlRows rows = test::waitFor(database->select(QStringLiteral("SELECT COUNT(*) FROM untis_lessons")));
        return std::get<qint64>(rows.first().at(0));
    }

    // Empties the lessons, the sync markers and the mutation log together, so the next import
    // meets neither rows nor markers of the last one. The sign-in data and the client stay, so no
    // new device is needed per iteration.
    void forget()
    {
        test::waitFor(database->execute(QStringLiteral("DELETE FROM untis_lessons")));
        test::waitFor(database->execute(QStringLiteral("DELETE FROM untis_sync_markers")));
        test::waitFor(database->execute(QStringLiteral("DELETE FROM sync_mutations_log")));
    }
};

// Each iteration imports into emptied tables. Deleting before and counting after are done with the
// timer paused, so only the import is measured.
void BM_FullYearFirstOurs(benchmark::State& state)
{
    const test::WebUntisStandIn standIn;
    Device device(standIn);
    qint64 lessons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        device.forget();
        state.ResumeTiming();
        if (!device.importYear()) {
            state.SkipWithError("import failed");
            return;
        }
        state.PauseTiming();
        lessons = device.lessonRows();
        state.ResumeTiming();
    }
    state.counters["lessons"] = double(lessons);
    // A rate counter is divided by the measured seconds: 1000 lessons in 4 iterations over 2
    // seconds give 2000 per second.
    state.counters["lessons_per_s"] =
        benchmark::Counter(double(lessons) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The first import fills the tables outside the timing; each timed one then brings the same year
// again. The rows are counted once, before the loop.
void BM_FullYearUnchangedOurs(benchmark::State& state)
{
    const test::WebUntisStandIn standIn;
    Device device(standIn);
    if (!device.importYear()) {
        state.SkipWithError("first import failed");
        return;
    }
    const qint64 lessons = device.lessonRows();
    for (auto _ : state) {
        if (!device.importYear()) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.counters["lessons"] = double(lessons);
    state.counters["lessons_per_s"] =
        benchmark::Counter(double(lessons) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Request and body are taken by value so that they live in the coroutine's frame across the wait;
// the manager is a reference and must outlive the task.
QCoro::Task<QByteArray> barePost(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray body)
{
    QNetworkReply* reply = manager.post(request, body);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished()) {
        co_await qCoro(reply, &QNetworkReply::finished);
    }
    const QByteArray answer = reply->readAll();
    // Deleted later, not at once, because the coroutine may be resumed from within the reply's own
    // signal.
    reply->deleteLater();
    co_return answer;
}

// The year's getTimetable requests as the import sent them, posted bare in a session of their
// own and each answer parsed.
void BM_FullYearRaw(benchmark::State& state)
{
    const test::WebUntisStandIn standIn;
    std::vector<QByteArray> bodies;
    qint64 lessons = 0;
    {
        // The device lives only in this block, so its client and database are closed before
        // anything is timed. The reset comes before the import, so the requests read afterwards
        // are the import's own.
        Device device(standIn);
        standIn.reset();
        if (!device.importYear()) {
            state.SkipWithError("import failed");
            return;
        }
        lessons = device.lessonRows();
        for (const Json& sent : standIn.requests()) {
            // Requests with another method, or with none, are left out: the floor repeats the
            // timetable traffic only.
            if (sent["body"].value("method", "") == "getTimetable") {
                bodies.push_back(QByteArray::fromStdString(sent["body"].dump()));
            }
        }
    }
    // A signed-in client's cookie, taken from the stand-in's log after one request of its own.
    const auto clock = std::make_shared<SystemClock>();
    const auto client =
        std::make_shared<WebUntisService>(WebUntisAddress::of(QStringLiteral("webuntis.com"), standIn.origin()), clock,
                                          std::make_unique<QtSingleShotTimer>(), WebUntisService::Limits{});
    test::waitFor(
        client->authenticate(kServer, kSchool, QStringLiteral("mueller"), QStringLiteral("tafel-und-kreide")));
    // One school week, Monday to Friday, is enough. It must be the last request before the log is
    // read, because the cookie is taken from the log's last entry.
    test::waitFor(client->fetchTeacherTimetable(kServer, kSchool,
                                                DaySpan(CalendarDay::of(2025, 9, 15), CalendarDay::of(2025, 9, 19))));
    const QByteArray cookie = QByteArray::fromStdString(standIn.requests().back()["session"].get<std::string>());

    QNetworkAccessManager manager;
    // Keeps a proxy configured on the machine out of the loopback requests.
    manager.setProxy(QNetworkProxy::NoProxy);
    // The query is the school name percent-encoded by hand, so it has to change together with
    // kSchool.
    QNetworkRequest request(standIn.rpcUrl(QStringLiteral("school=Demo%20Schule")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Cookie", cookie);
    std::size_t periods = 0;
    for (auto _ : state) {
        // Starts again in each iteration, so the counter shows the periods of one year and not
        // their sum over all iterations.
        periods = 0;
        for (const QByteArray& body : bodies) {
            // The requests go out one after another, each waiting for the answer before it.
            const QByteArray answer = test::waitFor(barePost(manager, request, body));
            const Json parsed = Json::parse(answer.constData(), answer.constData() + answer.size());
            // An answer without a result is a refusal; timing those would make the floor look
            // faster than it is.
            if (!parsed.contains("result")) {
                state.SkipWithError("the stand-in refused a bare request");
                return;
            }
            periods += parsed["result"].size();
        }
    }
    client->dispose();
    state.counters["requests"] = double(bodies.size());
    state.counters["periods"] = double(periods);
    // These are the rows the import stored, not the periods parsed here, so the rate divides the
    // same amount of work as in the other two benchmarks.
    state.counters["lessons"] = double(lessons);
    state.counters["lessons_per_s"] =
        benchmark::Counter(double(lessons) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Real time includes the waiting for the network, which CPU time would leave out. To reach two
// seconds the library may call the function again with more iterations, and each call repeats the
// whole set-up.
BENCHMARK(BM_FullYearRaw)->Name("FullYearImport/raw")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FullYearFirstOurs)
    ->Name("FullYearImport/first/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_FullYearUnchangedOurs)
    ->Name("FullYearImport/unchanged/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace sorvantik
