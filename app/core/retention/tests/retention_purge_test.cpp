/*
 * Takes a database of three school years, 19/20, 20/21 and 24/25, through the retention purge and
 * compares row counts, settings and leftover rows before and after. In the service cases,
 * findEligible yields a scope and the same scope goes on to dryRunPurge or purge. What a case
 * changes between those two calls, such as the read-only switch or the stored mode, shows what the
 * purge decides anew and what it takes from the scope. The last two cases leave that path: one
 * holds the coverage table against the sync contract and the schema, the other works through the
 * capability's queries and commands.
 */
#include "app/core/retention/tests/retention_purge_fixture.h"
#include "packages/retention/retention_coverage.h"
#include "packages/sync/sync_contract.h"

namespace sorvantik::test {
namespace {

using RetentionPurgeTest = RetentionPurgeFixture;

TEST_F(RetentionPurgeTest, PurgesTheEligibleYearsWithAllTheirRowsAndTheLessonsUpToTheCutoff)
{
    const auto retention = service();
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));
    EXPECT_EQ(scope.years, QStringList({"19/20", "20/21"}));
    // Lessons are bounded by a date instead of a school year, and the cutoff day itself is
    // included: the lesson of 2021-07-31 goes, while the one of 2021-08-01 is still there at the
    // end.
    EXPECT_EQ(scope.lessonCutoff, CalendarDay::of(2021, 7, 31));
    const RetentionScope expected{{"19/20", "20/21"}, CalendarDay::of(2021, 7, 31), 2, 2, 4, 4, 2, 2};
    EXPECT_EQ(scope, expected);

    // The dry run takes the same path and leaves everything as it was.
    const QMap<QString, qint64> before = rowCounts();
    const RetentionPurgeReport dry = sorvantik::test::waitFor(retention->dryRunPurge(scope));
    EXPECT_EQ(rowCounts(), before);
    // No trace is stored yet, so the purge below adds a settings row instead of changing one. The
    // count of -1 for app_settings relies on that.
    EXPECT_EQ(storedSetting(QStringLiteral("retention_last_purge")), std::nullopt);

    const RetentionTrace trace = sorvantik::test::waitFor(retention->purge(scope));
    // The dry run has to predict the whole trace, day and counts included, because its numbers are
    // what can be shown before anything is deleted.
    EXPECT_EQ(trace, dry.trace);
    EXPECT_EQ(trace, (RetentionTrace{kToday, QStringLiteral("19/20"), 2, 2, 4, 4, 2, 2}));
    EXPECT_EQ(storedSetting(QStringLiteral("retention_last_purge")), trace.toJson());

    // What each synchronised table lost is what the dry run said it would lose.
    const QMap<QString, qint64> after = rowCounts();
    // The loop follows the contract, so a table added there is compared here as well. A missing
    // key counts as 0 in both maps, which is why the full map below is also checked by name.
    for (const SyncTable& table : syncContract()) {
        EXPECT_EQ(before.value(table.name) - after.value(table.name), dry.lostRows.value(table.name))
            << table.name.toStdString();
    }
    // The numbers are rows before minus rows after. A purge that writes its trace gains one row in
    // app_settings, hence -1, and timegrid_units has an entry of 0 although it loses nothing. The
    // map must match key for key, so a table that the dry run leaves out fails the check too.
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
    // Reading through the repository shows that the remaining class can still be loaded by the
    // app, beyond its row being present.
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
    // Each purged class needs its own DELETE entry in the log, here one for 19/20 and one for
    // 20/21. Classes that vanished without one would still exist on the other devices.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log WHERE operation_type = 'DELETE' AND "
                                   "table_name = 'school_classes'")),
              2);
}

TEST_F(RetentionPurgeTest, AClassWhoseRowCannotBeReadIsPurgedWithItsYearAndCountedAsWhatWasDeleted)
{
    // A damaged name, and a grading system of a newer app: the list read skips both classes, the
    // year column is plain.
    const QString damaged = classIds.value(QStringLiteral("19/20"));
    // Plain text in an encrypted column stands for a value that cannot be decrypted.
    run(QStringLiteral("UPDATE school_classes SET encrypted_name = 'unlesbar' WHERE id = '%1'").arg(damaged));
    const QString newer = classIds.value(QStringLiteral("20/21"));
    // This value is encrypted for its own row and column, so the class differs from the damaged
    // one: the text is sound, but the grading system it names is unknown.
    const QString future = encryption->encryptField(
        QStringLiteral("xx_kommende_skala"),
        FieldCryptoContext{newer, FieldId(QStringLiteral("school_classes"), QStringLiteral("exam_grading_system"))});
    run(QStringLiteral("UPDATE school_classes SET exam_grading_system = '%1' WHERE id = '%2'").arg(future, newer));
    // Checks the setup: of three classes the list read returns only 24/25. If it still returned
    // the altered ones, the rest would prove nothing about unreadable rows.
    ASSERT_EQ(sorvantik::test::waitFor(classes->getClasses()).size(), 1);
    const auto retention = service();
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));
    // The scope equals the one found with readable rows. Counts taken from the list read would
    // miss both classes.
    EXPECT_EQ(scope, (RetentionScope{{"19/20", "20/21"}, CalendarDay::of(2021, 7, 31), 2, 2, 4, 4, 2, 2}));

    const QMap<QString, qint64> before = rowCounts();
    const RetentionTrace trace = sorvantik::test::waitFor(retention->purge(scope));
    EXPECT_EQ(trace, (RetentionTrace{kToday, QStringLiteral("19/20"), 2, 2, 4, 4, 2, 2}));
    // The record says what went: nothing of either class is left behind.
    const QMap<QString, qint64> after = rowCounts();
    // The trace is held against the real loss in rows, so it can neither leave out an unreadable
    // class nor count one that stayed.
    EXPECT_EQ(before.value("school_classes") - after.value("school_classes"), trace.classes);
    EXPECT_EQ(before.value("students") - after.value("students"), trace.students);
    EXPECT_EQ(before.value("grades") - after.value("grades"), trace.grades);
    EXPECT_EQ(texts(QStringLiteral("SELECT school_year FROM school_classes")), QStringList{"24/25"});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM students")), 1);
}

TEST_F(RetentionPurgeTest, APurgeWhileReadOnlySucceedsAndLeavesTheSwitchOn)
{
    const auto retention = service();
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));
    // The switch is set after the scope is found, so only the purge itself runs while the database
    // is read-only.
    sorvantik::test::waitFor(db->setReadonly(true));
    const RetentionTrace trace = sorvantik::test::waitFor(retention->purge(scope));
    EXPECT_EQ(trace.classes, 2);
    // The purge has to write although the switch is on, and the switch must still be on
    // afterwards, or a purge would quietly end the read-only state.
    EXPECT_TRUE(sorvantik::test::waitFor(db->isReadonly()));
    EXPECT_EQ(texts(QStringLiteral("SELECT school_year FROM school_classes")), QStringList{"24/25"});
}

TEST_F(RetentionPurgeTest, AFailingTraceWriteDeletesNothing)
{
    // The hook throws in place of the trace write, while the other settings calls have the real
    // store behind them.
    const auto retention = service(std::make_shared<HookedTraceSettings>(
        settings, [] { throw StateError(QStringLiteral("Platte voll")); }, nullptr));
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));
    const QMap<QString, qint64> before = rowCounts();
    EXPECT_THROW(sorvantik::test::waitFor(retention->purge(scope)), StateError);
    // Deletions and trace stand or fall together: without a stored trace, no row may be missing.
    // Comparing the counts of all tables also catches a purge that stops halfway.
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
    // The same scope is used again, now under four years. 20/21 is old enough for three years but
    // not for four, so only 19/20 goes: one class instead of two, and half of every other count.
    const RetentionTrace trace = sorvantik::test::waitFor(retention->purge(scope));
    EXPECT_EQ(trace, (RetentionTrace{kToday, QStringLiteral("19/20"), 1, 1, 2, 2, 1, 1}));
    EXPECT_EQ(texts(QStringLiteral("SELECT school_year FROM school_classes ORDER BY school_year")),
              QStringList({"20/21", "24/25"}));
    // The lesson of 2021-07-31 stays this time. With the cutoff stored in the scope it would have
    // been deleted, as in the first case.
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
    // Sorting makes the order irrelevant but keeps duplicates, so a table named twice fails just
    // as a missing or surplus one does.
    covered.sort();
    contract.sort();
    EXPECT_EQ(covered, contract);

    for (const RetentionCoverageEntry& entry : retentionCoverage()) {
        if (entry.kind != RetentionCoverageEntry::Kind::byCascade) {
            continue;
        }
        // The schema itself is asked for the foreign keys of the table. The column name is quoted
        // because "table" is an SQL keyword.
        const SqlRows keys = sorvantik::test::waitFor(
            db->select(QStringLiteral("SELECT \"table\" AS parent, on_delete FROM pragma_foreign_key_list(?)"),
                       sqlArgs(entry.table)));
        // A table can have several foreign keys. One that points to the parent named in the entry
        // and deletes with it is enough; keys to other parents do not count.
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
    // The snooze is set first, so that finding it gone after setMode shows that the command
    // cleared it.
    sorvantik::test::waitFor(snooze->snooze(kToday));
    const RetentionCapability capability = buildRetentionCapability(parts(), snooze);

    EXPECT_EQ(sorvantik::test::waitFor(capability.queries->loadState()).mode, RetentionMode(AskAfterYears{3}));
    EXPECT_TRUE(
        std::holds_alternative<WriteOk<>>(sorvantik::test::waitFor(capability.commands->setMode(AutoAfterYears{5}))));
    EXPECT_EQ(storedSetting(QStringLiteral("retention_mode")), QStringLiteral("auto:5"));
    EXPECT_FALSE(sorvantik::test::waitFor(snooze->isSnoozed(kToday)));

    // All three fields must survive the round trip through the stored setting, as the state is
    // compared with this whole value below.
    const RetentionAnnouncement announcement{kToday.addDays(14), QStringLiteral("20/21"), QStringLiteral("auto:5")};
    EXPECT_TRUE(std::holds_alternative<WriteOk<>>(
        sorvantik::test::waitFor(capability.commands->recordAnnouncement(announcement))));
    const RetentionState state = sorvantik::test::waitFor(capability.queries->loadState());
    EXPECT_EQ(state.mode, RetentionMode(AutoAfterYears{5}));
    EXPECT_EQ(state.announcement, announcement);

    // Without a row the country's standard applies; a purge that finds nothing left fails as a write.
    sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("retention_mode"), QStringLiteral("keep:4")));
    // "keep:4" is not read as a mode. The state falls back to asking after three years and does
    // not hold on to the "auto:5" that was stored before.
    EXPECT_EQ(sorvantik::test::waitFor(capability.queries->loadState()).mode, RetentionMode(AskAfterYears{3}));
    // 24/25 is too recent for the three years in force, so nothing of this scope is left to purge.
    // The command reports that as a WriteFailure value where the service throws, and all three
    // classes stay.
    RetentionScope stale;
    stale.years = {QStringLiteral("24/25")};
    stale.classes = 1;
    EXPECT_TRUE(std::holds_alternative<WriteFailure>(sorvantik::test::waitFor(capability.commands->purge(stale))));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM school_classes")), 3);
}

}  // namespace
}  // namespace sorvantik::test
