#include "app/core/providers/class_inventory_adapter.h"
#include "app/core/providers/holidays/holiday_repository_impl.h"
#include "app/core/providers/retention_purge_adapter.h"
#include "app/core/retention/retention_capability.h"
#include "app/core/school_year/school_year_repository_impl.h"
#include "app/core/settings/settings_repository_impl.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/features/classes/data/tests/class_storage_fixture.h"
#include "packages/retention/retention_coverage.h"
#include "packages/school_year/school_year_capability.h"
#include "packages/sync/sync_contract.h"
#include "tests/support/in_memory_local_prefs_store.h"

#include <cstdlib>
#include <ctime>

namespace sorvantik::test {
namespace {

const Instant kNow = Instant::parseIso(QStringLiteral("2025-03-01T10:00:00Z"));
const CalendarDay kToday = CalendarDay::of(2025, 3, 1);

// The settings repository with a trace write that fails: the purge's last step.
class FailingTraceSettings final : public ISettingsRepository
{
public:
    explicit FailingTraceSettings(std::shared_ptr<ISettingsRepository> inner)
        : m_inner(std::move(inner))
    {
    }
    QCoro::Task<QList<AppSettingEntity>> getSettings() override { return m_inner->getSettings(); }
    QCoro::Task<QList<AppSettingEntity>> getSettings(WriteScope& scope) override { return m_inner->getSettings(scope); }
    Stream<QList<AppSettingEntity>> watchSettings() override { return m_inner->watchSettings(); }
    QCoro::Task<void> saveSetting(QString key, QString value) override { return m_inner->saveSetting(key, value); }
    QCoro::Task<void> saveSetting(WriteScope& scope, QString key, QString value) override
    {
        if (key == SettingKeys::retentionLastPurge.name) {
            throw StateError(QStringLiteral("Platte voll"));
        }
        return m_inner->saveSetting(scope, key, value);
    }
    QCoro::Task<void> setRegion(QString country, QString region) override
    {
        return m_inner->setRegion(country, region);
    }

private:
    std::shared_ptr<ISettingsRepository> m_inner;
};

// Three school years, 19/20, 20/21 and 24/25, each with a class holding a row of every table
// that hangs on a class, its holidays and stored bounds; imported lessons around the cutoff;
// the account's time grid and settings. Real schema, real encryption, in Berlin.
class RetentionPurgeTest : public ClassStorageTest
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_oldTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        ClassStorageTest::SetUp();
        settings = std::make_shared<SettingsRepositoryImpl>(db, encryption);
        schoolYears = std::make_shared<SchoolYearRepositoryImpl>(db, encryption);
        holidays = std::make_shared<HolidayRepositoryImpl>(db, encryption, QStringLiteral("DE"), QStringLiteral("BY"));
        lessons = std::make_shared<UntisLessonRepositoryImpl>(db, encryption);
        sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("country"), QStringLiteral("DE")));
        sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("region"), QStringLiteral("BY")));
        sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("retention_mode"), QStringLiteral("ask:3")));
        for (const QString& year : {QStringLiteral("19/20"), QStringLiteral("20/21"), QStringLiteral("24/25")}) {
            seedYear(year);
        }
        for (const char* day : {"2020-03-02", "2021-07-31", "2021-08-01", "2024-09-02"}) {
            run(QStringLiteral("INSERT INTO untis_lessons (id, date, untis_class_id, untis_subject_id, updated_at) "
                               "VALUES ('l%1', '%1', 10, 20, 1)")
                    .arg(QString::fromLatin1(day)));
        }
        run(QStringLiteral("INSERT INTO timegrid_units VALUES ('t1', 1, 745, 830, 1)"));
        clearOutbox();
    }

    void TearDown() override
    {
        ClassStorageTest::TearDown();
        if (m_oldTz) {
            setenv("TZ", m_oldTz->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    void run(const QString& sql) { sorvantik::test::waitFor(db->execute(sql)); }

    void seedYear(const QString& year)
    {
        const QString y = QString(year).remove(u'/');
        const SchoolClassEntity added = addClass(QStringLiteral("Klasse ") + year, year);
        const QString c = added.id;
        const QString s = addStudent(c, QStringLiteral("Ada"), QStringLiteral("L"));
        const QStringList rows{
            QStringLiteral("INSERT INTO assessments VALUES ('a%2', '%1', 'n', 'written', 1, '1.0', '2020-01-02', 1)"),
            QStringLiteral("INSERT INTO grades VALUES ('g%2', '%3', 'a%2', NULL, 'de', 'v', NULL, 1)"),
            QStringLiteral("INSERT INTO grades VALUES ('h%2', '%3', NULL, '2020-01-03', 'de', 'v', NULL, 1)"),
            QStringLiteral(
                "INSERT INTO grade_overrides VALUES ('o%2', '%3', 'semester_1', 'oral', 'v', NULL, 'de', 1)"),
            QStringLiteral("INSERT INTO schedules VALUES ('sc%2', '%1', 1, 1, '3', '1', '2000-01-01', '2100-01-01', "
                           "1, 0)"),
            QStringLiteral("INSERT INTO checklists VALUES ('k%2', '%1', 'n', 0, 1)"),
            QStringLiteral("INSERT INTO checklist_states VALUES ('k%2:%3', 'k%2', '%3', 1, 1)"),
            QStringLiteral("INSERT INTO student_events VALUES ('e%2', '%3', '2020-01-02', 'homework_missing', 1)"),
            QStringLiteral("INSERT INTO daily_student_statuses VALUES ('d%2', '%3', '2020-01-02', 'U', NULL, 1)"),
            QStringLiteral("INSERT INTO web_untis_mappings VALUES ('m%2', '%1', 10, 20, 1, 1)"),
            QStringLiteral("INSERT INTO holidays VALUES ('ho%2a', 'n', '2020-01-01', '2020-01-02', '%4', 'manual', 1)"),
            QStringLiteral("INSERT INTO holidays VALUES ('ho%2b', 'n', '2020-02-01', '2020-02-02', '%4', 'manual', 1)"),
            QStringLiteral("INSERT INTO holiday_cache_entries VALUES ('DE', 'BY', '%4', '2020-10-28', '2020-10-31', "
                           "'Herbstferien', 'school')"),
        };
        for (QString row : rows) {
            // By number: the several-argument arg() fills the markers a text has in order, whatever
            // their numbers.
            run(row.replace(QLatin1String("%1"), c)
                    .replace(QLatin1String("%2"), y)
                    .replace(QLatin1String("%3"), s)
                    .replace(QLatin1String("%4"), year));
        }
        const int start = 2000 + year.left(2).toInt();
        sorvantik::test::waitFor(
            schoolYears->upsert(year, SchoolYearConfig::defaultForStartYear(start, QStringLiteral("DE"))));
        classIds.insert(year, c);
    }

    RetentionServiceParts parts(std::shared_ptr<ISettingsRepository> settingsRepo = nullptr)
    {
        if (!settingsRepo) {
            settingsRepo = settings;
        }
        auto adapter = std::make_shared<RetentionPurgeAdapter>(classes, lessons);
        auto bounds = buildSchoolYearCapability(std::make_shared<InMemoryLocalPrefsStore>(), schoolYears, nullptr,
                                                settingsRepo, [] { return kToday; })
                          .boundsQueries;
        return RetentionServiceParts{db,
                                     std::make_shared<ClassInventoryAdapter>(classes),
                                     adapter,
                                     adapter,
                                     holidays,
                                     schoolYears,
                                     settingsRepo,
                                     bounds,
                                     [] { return kToday; },
                                     [this] { return now; }};
    }

    std::shared_ptr<RetentionService> service(std::shared_ptr<ISettingsRepository> settingsRepo = nullptr)
    {
        return std::make_shared<RetentionService>(parts(std::move(settingsRepo)));
    }

    // Rows per synchronised table, and the outbox.
    QMap<QString, qint64> rowCounts()
    {
        QMap<QString, qint64> counts;
        for (const SyncTable& table : syncContract()) {
            counts.insert(table.name, count(QStringLiteral("SELECT COUNT(*) FROM ") + table.name));
        }
        counts.insert(QStringLiteral("holiday_cache_entries"), count(QStringLiteral("SELECT COUNT(*) FROM "
                                                                                    "holiday_cache_entries")));
        counts.insert(QStringLiteral("sync_mutations_log"), outboxCount());
        return counts;
    }

    std::optional<QString> storedSetting(const QString& key)
    {
        for (const AppSettingEntity& row : sorvantik::test::waitFor(settings->getSettings())) {
            if (row.key == key) {
                return row.value;
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<SettingsRepositoryImpl> settings;
    std::shared_ptr<SchoolYearRepositoryImpl> schoolYears;
    std::shared_ptr<HolidayRepositoryImpl> holidays;
    std::shared_ptr<UntisLessonRepositoryImpl> lessons;
    QMap<QString, QString> classIds;
    Instant now = kNow;

private:
    std::optional<std::string> m_oldTz;
};

TEST_F(RetentionPurgeTest, PurgesTheEligibleYearsWithAllTheirRowsAndTheLessonsUpToTheCutoff)
{
    const auto retention = service();
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));
    EXPECT_EQ(scope.years, QStringList({"19/20", "20/21"}));
    EXPECT_EQ(scope.lessonCutoff, CalendarDay::of(2021, 7, 31));
    const RetentionScope expected{{"19/20", "20/21"}, CalendarDay::of(2021, 7, 31), 2, 2, 4, 4, 2, 2};
    EXPECT_EQ(scope, expected);

    // The dry run takes the same path and leaves everything as it was.
    const QMap<QString, qint64> before = rowCounts();
    const RetentionPurgeReport dry = sorvantik::test::waitFor(retention->dryRunPurge(scope));
    EXPECT_EQ(rowCounts(), before);
    EXPECT_EQ(storedSetting(QStringLiteral("retention_last_purge")), std::nullopt);

    const RetentionTrace trace = sorvantik::test::waitFor(retention->purge(scope));
    EXPECT_EQ(trace, dry.trace);
    EXPECT_EQ(trace, (RetentionTrace{kToday, QStringLiteral("19/20"), 2, 2, 4, 4, 2, 2}));
    EXPECT_EQ(storedSetting(QStringLiteral("retention_last_purge")), trace.toJson());

    // What each synchronised table lost is what the dry run said it would lose.
    const QMap<QString, qint64> after = rowCounts();
    for (const SyncTable& table : syncContract()) {
        EXPECT_EQ(before.value(table.name) - after.value(table.name), dry.lostRows.value(table.name))
            << table.name.toStdString();
    }
    const QMap<QString, int> lost{
        {"school_classes", 2},     {"students", 2},
        {"assessments", 2},        {"grades", 4},
        {"grade_overrides", 2},    {"schedules", 2},
        {"checklists", 2},         {"checklist_states", 2},
        {"student_events", 2},     {"daily_student_statuses", 2},
        {"web_untis_mappings", 2}, {"room_elements", 4},
        {"holidays", 4},           {"school_years", 2},
        {"untis_lessons", 2},      {"timegrid_units", 0},
        {"app_settings", -1},
    };
    EXPECT_EQ(dry.lostRows, lost);

    // Every row of 24/25, the later lessons, the cache of 24/25 and the time grid stay.
    EXPECT_EQ(texts(QStringLiteral("SELECT school_year FROM school_classes")), QStringList{"24/25"});
    EXPECT_EQ(sorvantik::test::waitFor(classes->getClasses()).first().id, classIds.value("24/25"));
    EXPECT_EQ(texts(QStringLiteral("SELECT date FROM untis_lessons ORDER BY date")),
              QStringList({"2021-08-01", "2024-09-02"}));
    EXPECT_EQ(texts(QStringLiteral("SELECT DISTINCT school_year FROM holidays")), QStringList{"24/25"});
    EXPECT_EQ(texts(QStringLiteral("SELECT school_year FROM holiday_cache_entries")), QStringList{"24/25"});
    EXPECT_EQ(sorvantik::test::waitFor(schoolYears->getAll()).keys(), QStringList{"24/25"});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grades")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM timegrid_units")), 1);
    // The deletions and the trace go to the other devices.
    EXPECT_GT(outboxCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log WHERE operation_type = 'DELETE' AND "
                                   "table_name = 'school_classes'")),
              2);
}

TEST_F(RetentionPurgeTest, APurgeWhileReadOnlySucceedsAndLeavesTheSwitchOn)
{
    const auto retention = service();
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));
    sorvantik::test::waitFor(db->setReadonly(true));
    const RetentionTrace trace = sorvantik::test::waitFor(retention->purge(scope));
    EXPECT_EQ(trace.classes, 2);
    EXPECT_TRUE(sorvantik::test::waitFor(db->isReadonly()));
    EXPECT_EQ(texts(QStringLiteral("SELECT school_year FROM school_classes")), QStringList{"24/25"});
}

TEST_F(RetentionPurgeTest, AFailingTraceWriteDeletesNothing)
{
    const auto retention = service(std::make_shared<FailingTraceSettings>(settings));
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));
    const QMap<QString, qint64> before = rowCounts();
    EXPECT_THROW(sorvantik::test::waitFor(retention->purge(scope)), StateError);
    EXPECT_EQ(rowCounts(), before);
    EXPECT_EQ(storedSetting(QStringLiteral("retention_last_purge")), std::nullopt);
}

TEST_F(RetentionPurgeTest, ThePurgeChecksEachYearAgainstTheModeStoredNow)
{
    const auto retention = service();
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));

    // Kept on another device since: nothing is left, nothing is deleted, the purge fails.
    sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("retention_mode"), QStringLiteral("never")));
    const QMap<QString, qint64> before = rowCounts();
    EXPECT_THROW(sorvantik::test::waitFor(retention->purge(scope)), StateError);
    EXPECT_EQ(rowCounts(), before);

    // A longer period: only the year still old enough goes, and lessons only up to the cutoff of now.
    sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("retention_mode"), QStringLiteral("ask:4")));
    const RetentionTrace trace = sorvantik::test::waitFor(retention->purge(scope));
    EXPECT_EQ(trace, (RetentionTrace{kToday, QStringLiteral("19/20"), 1, 1, 2, 2, 1, 1}));
    EXPECT_EQ(texts(QStringLiteral("SELECT school_year FROM school_classes ORDER BY school_year")),
              QStringList({"20/21", "24/25"}));
    EXPECT_EQ(texts(QStringLiteral("SELECT date FROM untis_lessons ORDER BY date")),
              QStringList({"2021-07-31", "2021-08-01", "2024-09-02"}));
}

TEST_F(RetentionPurgeTest, TheCoverageTableNamesEveryContractTableOnceAndItsCascadesAreTheSchemas)
{
    QStringList covered;
    for (const RetentionCoverageEntry& entry : retentionCoverage()) {
        covered.append(entry.table);
    }
    QStringList contract;
    for (const SyncTable& table : syncContract()) {
        contract.append(table.name);
    }
    covered.sort();
    contract.sort();
    EXPECT_EQ(covered, contract);

    for (const RetentionCoverageEntry& entry : retentionCoverage()) {
        if (entry.kind != RetentionCoverageEntry::Kind::byCascade) {
            continue;
        }
        const SqlRows keys = sorvantik::test::waitFor(
            db->select(QStringLiteral("SELECT \"table\" AS parent, on_delete FROM pragma_foreign_key_list(?)"),
                       sqlArgs(entry.table)));
        bool cascades = false;
        for (const SqlRow& key : keys) {
            cascades = cascades
                       || (key.text(QStringLiteral("parent")) == entry.detail
                           && key.text(QStringLiteral("on_delete")) == QStringLiteral("CASCADE"));
        }
        EXPECT_TRUE(cascades) << entry.table.toStdString() << " -> " << entry.detail.toStdString();
    }
}

TEST_F(RetentionPurgeTest, ChoosingAModeSavesItClearsTheSnoozeAndAnAnnouncementReadsBack)
{
    auto prefs = std::make_shared<InMemoryLocalPrefsStore>();
    auto snooze = std::make_shared<RetentionSnooze>(prefs);
    sorvantik::test::waitFor(snooze->snooze(kToday));
    const RetentionCapability capability = buildRetentionCapability(parts(), snooze);

    EXPECT_EQ(sorvantik::test::waitFor(capability.queries->loadState()).mode, RetentionMode(AskAfterYears{3}));
    EXPECT_TRUE(
        std::holds_alternative<WriteOk<>>(sorvantik::test::waitFor(capability.commands->setMode(AutoAfterYears{5}))));
    EXPECT_EQ(storedSetting(QStringLiteral("retention_mode")), QStringLiteral("auto:5"));
    EXPECT_FALSE(sorvantik::test::waitFor(snooze->isSnoozed(kToday)));

    const RetentionAnnouncement announcement{kToday.addDays(14), QStringLiteral("20/21"), QStringLiteral("auto:5")};
    EXPECT_TRUE(std::holds_alternative<WriteOk<>>(
        sorvantik::test::waitFor(capability.commands->recordAnnouncement(announcement))));
    const RetentionState state = sorvantik::test::waitFor(capability.queries->loadState());
    EXPECT_EQ(state.mode, RetentionMode(AutoAfterYears{5}));
    EXPECT_EQ(state.announcement, announcement);

    // Without a row the country's standard applies; a purge that finds nothing left fails as a write.
    sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("retention_mode"), QStringLiteral("keep:4")));
    EXPECT_EQ(sorvantik::test::waitFor(capability.queries->loadState()).mode, RetentionMode(AskAfterYears{3}));
    RetentionScope stale;
    stale.years = {QStringLiteral("24/25")};
    stale.classes = 1;
    EXPECT_TRUE(std::holds_alternative<WriteFailure>(sorvantik::test::waitFor(capability.commands->purge(stale))));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM school_classes")), 3);
}

}  // namespace
}  // namespace sorvantik::test
