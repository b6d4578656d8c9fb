/*
 * Gives retention tests a seeded database and a retention service built on the real repositories.
 * SetUp fixes the time zone, creates the repositories over the base fixture's database, stores the
 * settings and seeds three school years plus a few lessons. A test then takes a service, or its
 * parts to swap one of them, and compares rowCounts from before and after. The settings wrapper
 * lets a test step in around the trace write, either to make it fail or to act once it is done.
 * The time is fixed, so which years are due does not depend on the day the tests run.
 */
#pragma once

#include "app/core/providers/adapters/class_inventory_adapter.h"
#include "app/core/providers/holidays/holiday_repository_impl.h"
#include "app/core/providers/adapters/retention_purge_adapter.h"
#include "app/core/retention/retention_capability.h"
#include "app/core/school_year/school_year_repository_impl.h"
#include "app/core/settings/settings_repository_impl.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/features/classes/data/tests/class_storage_fixture.h"
#include "packages/school_year/school_year_capability.h"
#include "packages/sync/sync_contract.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/scoped_time_zone.h"

#include <functional>

namespace sorvantik::test {

// 10:00 UTC is 11:00 in Berlin on that date, so the instant and kToday name the same local day.
// Change them together.
inline const Instant kNow = Instant::parseIso(QStringLiteral("2025-03-01T10:00:00Z"));
inline const CalendarDay kToday = CalendarDay::of(2025, 3, 1);

// The settings repository with hooks around the trace write, the purge's last step: before it
// (throw there to fail it) and after it, still inside the purge's write.
class HookedTraceSettings final : public ISettingsRepository
{
public:
    // Either hook may be null and is then skipped.
    HookedTraceSettings(std::shared_ptr<ISettingsRepository> inner, std::function<void()> before,
                        std::function<void()> after)
        : m_inner(std::move(inner))
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }
    QCoro::Task<QList<AppSettingEntity>> getSettings() override { return m_inner->getSettings(); }
    QCoro::Task<QList<AppSettingEntity>> getSettings(WriteScope& scope) override { return m_inner->getSettings(scope); }
    Stream<QList<AppSettingEntity>> watchSettings() override { return m_inner->watchSettings(); }
    QCoro::Task<void> saveSetting(QString key, QString value) override { return m_inner->saveSetting(key, value); }
    // The purge saves its trace through this overload, the one with a write scope, so the hooks
    // sit here; the overload without a scope passes straight through.
    QCoro::Task<void> saveSetting(WriteScope& scope, QString key, QString value) override
    {
        // Other keys saved in a scope do not set off the hooks.
        const bool trace = key == SettingKeys::retentionLastPurge.name;
        if (trace && m_before) {
            m_before();
        }
        // Stands between the hooks: a throw from the first means the trace is never written, while
        // the second runs with the trace written but the caller's transaction still open.
        co_await m_inner->saveSetting(scope, key, value);
        if (trace && m_after) {
            m_after();
        }
    }
    QCoro::Task<void> setRegion(QString country, QString region) override
    {
        return m_inner->setRegion(country, region);
    }

private:
    std::shared_ptr<ISettingsRepository> m_inner;
    std::function<void()> m_before;
    std::function<void()> m_after;
};

// Three school years, 19/20, 20/21 and 24/25, each with a class holding a row of every table
// that hangs on a class, its holidays and stored bounds; imported lessons around the cutoff;
// the account's time grid and settings. Real schema, real encryption, in Berlin.
class RetentionPurgeFixture : public ClassStorageTest
{
protected:
    void SetUp() override
    {
        // Set before the base fixture starts, so that its set-up already runs in Berlin time;
        // TearDown goes the other way round.
        m_zone.emplace("Europe/Berlin");
        ClassStorageTest::SetUp();
        settings = std::make_shared<SettingsRepositoryImpl>(db, encryption);
        schoolYears = std::make_shared<SchoolYearRepositoryImpl>(db, encryption);
        holidays = std::make_shared<HolidayRepositoryImpl>(db, encryption, QStringLiteral("DE"), QStringLiteral("BY"));
        lessons = std::make_shared<UntisLessonRepositoryImpl>(db, encryption);
        sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("country"), QStringLiteral("DE")));
        sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("region"), QStringLiteral("BY")));
        // The mode that a purge reads back inside its transaction. A test that passes findEligible
        // another mode can end up with a scope the purge then narrows.
        sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("retention_mode"), QStringLiteral("ask:3")));
        for (const QString& year : {QStringLiteral("19/20"), QStringLiteral("20/21"), QStringLiteral("24/25")}) {
            seedYear(year);
        }
        // One arg() call fills both %1 markers, so the lesson of 2020-03-02 gets the id
        // l2020-03-02. 2021-07-31 and 2021-08-01 are neighbouring days, which shows a cutoff that
        // is off by one.
        for (const char* day : {"2020-03-02", "2021-07-31", "2021-08-01", "2024-09-02"}) {
            run(QStringLiteral("INSERT INTO untis_lessons (id, date, untis_class_id, untis_subject_id, updated_at) "
                               "VALUES ('l%1', '%1', 10, 20, 1)")
                    .arg(QString::fromLatin1(day)));
        }
        run(QStringLiteral("INSERT INTO timegrid_units VALUES ('t1', 1, 745, 830, 1)"));
        // Seeding through the repositories can queue rows for the server. Clearing them here means
        // that whatever a test finds in the outbox later was caused by the test itself.
        if (!keepOutbox) {
            clearOutbox();
        }
    }

    void TearDown() override
    {
        // The base fixture is taken down while the zone still holds; only then is the zone given
        // back.
        ClassStorageTest::TearDown();
        m_zone.reset();
    }

    void run(const QString& sql) { sorvantik::test::waitFor(db->execute(sql)); }

    void seedYear(const QString& year)
    {
        // Drops the slash on a copy, as remove() edits in place: 19/20 becomes 1920, which keeps
        // ids such as a1920 and g1920 apart between the years.
        const QString y = QString(year).remove(u'/');
        const SchoolClassEntity added = addClass(QStringLiteral("Klasse ") + year, year);
        const QString c = added.id;
        const QString s = addStudent(c, QStringLiteral("Ada"), QStringLiteral("L"));
        // The markers stand for the class id (%1), the compact year (%2), the student id (%3) and
        // the year's label (%4). Rows that others refer to come first: the assessment before its
        // grade, the checklist before its state. The dates are the same for each seeded year, so a
        // holiday belongs to a year by its label and not by its days.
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
        // Taken by value because replace() changes the text in place; for 19/20 the first grade's
        // 'g%2' turns into 'g1920'.
        for (QString row : rows) {
            // By number: the several-argument arg() fills the markers a text has in order, whatever
            // their numbers.
            run(row.replace(QLatin1String("%1"), c)
                    .replace(QLatin1String("%2"), y)
                    .replace(QLatin1String("%3"), s)
                    .replace(QLatin1String("%4"), year));
        }
        // The first two digits give the starting year: 19/20 yields 2000 + 19 = 2019.
        const int start = 2000 + year.left(2).toInt();
        sorvantik::test::waitFor(
            schoolYears->upsert(year, SchoolYearConfig::defaultForStartYear(start, QStringLiteral("DE"))));
        // Lets a test find the class of a year by its label, for example 24/25.
        classIds.insert(year, c);
    }

    // Builds fresh parts on each call; without an argument the fixture's own settings repository
    // is used. A test can replace a single part before it makes the service.
    RetentionServiceParts parts(std::shared_ptr<ISettingsRepository> settingsRepo = nullptr)
    {
        if (!settingsRepo) {
            settingsRepo = settings;
        }
        // One adapter serves as both purge and inventory, so counts and deletions go through the
        // same class and lesson repositories.
        auto adapter = std::make_shared<RetentionPurgeAdapter>(classes, lessons);
        // The bounds queries get the same school year and settings repositories as the service, so
        // findEligible and the purge work from the same stored bounds.
        auto bounds = buildSchoolYearCapability(std::make_shared<InMemoryLocalPrefsStore>(), schoolYears, nullptr,
                                                settingsRepo, [] { return kToday; })
                          .boundsQueries;
        // The values are given by position and must follow the field order of
        // RetentionServiceParts; purge and inventory are the same adapter, so a swap of those two
        // would not show. The last lambda reads the member now at each call, so a test can move
        // the time after building the service, but the service must not be used once the fixture
        // is gone. Today stays at kToday.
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
        // Counted outside the loop over the sync contract, as is the outbox below, so a test can
        // also see changes in these two tables.
        counts.insert(QStringLiteral("holiday_cache_entries"), count(QStringLiteral("SELECT COUNT(*) FROM "
                                                                                    "holiday_cache_entries")));
        counts.insert(QStringLiteral("sync_mutations_log"), outboxCount());
        return counts;
    }

    // Returns nullopt if no row has the key, which sets a setting never saved apart from one saved
    // with an empty text.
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
    // Starts at the fixed instant; a test may set it later to make more or fewer years due.
    Instant now = kNow;
    // The seeded rows stay queued for the server (set before SetUp).
    bool keepOutbox = false;

private:
    // Optional, so that the zone can be set in SetUp and given back in TearDown instead of lasting
    // as long as the fixture object.
    std::optional<ScopedTimeZone> m_zone;
};

}  // namespace sorvantik::test
