/*
 * Finds what has outlived the retention period, deletes it, and keeps the mode, the announcement
 * and the trace of the last purge in the settings. findEligible builds a scope from plain reads;
 * purge and dryRunPurge hand such a scope to runPurge, which treats it as an upper limit and works
 * out again, inside one transaction, what is still due. There the order is fixed: read settings
 * and bounds, narrow the scope, count, delete, save the trace. The dry run takes the same path and
 * leaves it by an exception, so its changes are rolled back.
 */
#include "app/core/retention/retention_service.h"

#include "app/core/database/app_database.h"
#include "app/core/database/write/db_write_scope.h"
#include "packages/class_register/classes/settings_snapshot.h"
#include "packages/core/app_error.h"
#include "packages/observability/app_logger.h"
#include "packages/retention/retention_coverage.h"
#include "packages/retention/retention_policy.h"
#include "packages/settings/region_selection.h"

#include <algorithm>

namespace sorvantik {

namespace {

// Imported lessons are purged from this day on.
const CalendarDay kFirstLessonDay = CalendarDay::of(1900, 1, 1);

// Ends a dry run: the transaction rolls back and the report is kept.
struct DryRunRollback
{
};

// The retention settings parsed from one read of the settings rows, so mode, announcement and
// country belong together.
struct StoredRetention
{
    RetentionMode mode;
    std::optional<RetentionAnnouncement> announcement;
    // Read without asking whether a row exists, unlike the mode; runPurge validates the school
    // year bounds with it.
    QString country;
};

StoredRetention storedRetention(const QList<AppSettingEntity>& rows)
{
    const SettingsSnapshot snapshot = SettingsSnapshot::of(rows);
    // Throws "Unbekanntes Land" for a stored country the retention table does not know.
    const std::optional<QString> chosen = RegionSelection::fromSnapshot(snapshot).chosenCountry;
    const std::optional<QString> modeText = snapshot.has(SettingKeys::retentionMode)
                                                ? std::optional(snapshot.read(SettingKeys::retentionMode))
                                                : std::nullopt;
    const std::optional<QString> announcementText =
        snapshot.has(SettingKeys::retentionAnnouncement)
            ? std::optional(snapshot.read(SettingKeys::retentionAnnouncement))
            : std::nullopt;
    return StoredRetention{retentionModeFromSetting(modeText, chosen),
                           RetentionAnnouncement::fromJson(announcementText), snapshot.read(SettingKeys::country)};
}

QSet<QString> setOf(const QStringList& labels)
{
    return QSet<QString>(labels.begin(), labels.end());
}

// Counts classes, not years: two classes of 19/20 count as two when 19/20 is in the set.
int classesOf(const QList<ClassRef>& refs, const QSet<QString>& years)
{
    return int(
        std::count_if(refs.begin(), refs.end(), [&](const ClassRef& ref) { return years.contains(ref.schoolYear); }));
}

// Counts the years in the set that have stored bounds; a year known only through a class or a
// holiday adds nothing.
int storedOf(const QMap<QString, SchoolYearConfig>& stored, const QSet<QString>& years)
{
    const QList<QString> labels = stored.keys();
    return int(
        std::count_if(labels.begin(), labels.end(), [&](const QString& label) { return years.contains(label); }));
}

// The table names come from the constant coverage table, never from outside.
QCoro::Task<QMap<QString, int>> countSynchronisedRows(DbScope& scope)
{
    QMap<QString, int> counts;
    for (const RetentionCoverageEntry& entry : retentionCoverage()) {
        auto query = scope.select(QStringLiteral("SELECT COUNT(*) AS n FROM ") + entry.table);
        const SqlRows rows = co_await std::move(query);
        // COUNT(*) yields exactly one row even for an empty table, so first() has a row to read.
        counts.insert(entry.table, int(rows.first().integer(QStringLiteral("n"))));
    }
    co_return counts;
}

}  // namespace

RetentionService::RetentionService(RetentionServiceParts parts)
    : m_parts(std::move(parts))
{
}

QCoro::Task<RetentionState> RetentionService::loadState()
{
    // The local copy keeps the repository alive while the coroutine is suspended, so nothing after
    // the await needs this object. The other methods copy m_parts or the pointer for the same
    // reason.
    const auto settings = m_parts.settings;
    auto read = settings->getSettings();
    const StoredRetention stored = storedRetention(co_await std::move(read));
    co_return RetentionState{stored.announcement, stored.mode};
}

QCoro::Task<RetentionScope> RetentionService::findEligible(RetentionMode mode, Instant now)
{
    // The reads below take no write scope, so the data may change between them and before the
    // purge. The result is a preview, which is why runPurge checks it again.
    const RetentionServiceParts parts = m_parts;
    auto readRefs = parts.classes->classRefs();
    const QList<ClassRef> refs = co_await std::move(readRefs);
    auto readStored = parts.schoolYears->getAll();
    const QMap<QString, SchoolYearConfig> stored = co_await std::move(readStored);
    auto readHolidayYears = parts.holidays->getYearsWithHolidays();
    const QSet<QString> holidayYears = co_await std::move(readHolidayYears);

    // A year counts as a candidate as soon as one source knows it: holidays, a class or stored
    // bounds. Leaving a source out would hide years whose only remains are there.
    QSet<QString> candidates = holidayYears;
    for (const ClassRef& ref : refs) {
        candidates.insert(ref.schoolYear);
    }
    for (auto it = stored.keyBegin(); it != stored.keyEnd(); ++it) {
        candidates.insert(*it);
    }
    auto readConfig = parts.bounds->readConfigSet();
    const SchoolYearConfigSet configSet = co_await std::move(readConfig);

    QStringList labels(candidates.begin(), candidates.end());
    // A set has no order. Sorted as text, 19/20 comes before 20/21 and 24/25.
    labels.sort();
    RetentionScope scope;
    scope.years = RetentionPolicy::purgeEligibleYears(labels, now, configSet, mode);
    const QSet<QString> years = setOf(scope.years);
    auto cascade = parts.inventory->countCascadeOfYears(years);
    const CascadeCounts counts = co_await std::move(cascade);
    scope.students = counts.students;
    scope.grades = counts.grades;
    scope.lessonCutoff = RetentionPolicy::untisPurgeCutoff(now, configSet, mode);
    scope.classes = classesOf(refs, years);
    auto holidays = parts.holidays->countForYears(years);
    scope.holidays = co_await std::move(holidays);
    scope.schoolYears = storedOf(stored, years);
    // Without a cutoff no lessons are due, so they are not counted and the field keeps its initial
    // value. The cutoff does not depend on the list of years: either can be there without the
    // other.
    if (scope.lessonCutoff) {
        auto lessons = parts.inventory->countLessonsInRange(DaySpan(kFirstLessonDay, *scope.lessonCutoff));
        scope.untisLessons = co_await std::move(lessons);
    }
    co_return scope;
}

QCoro::Task<void> RetentionService::setMode(RetentionMode mode)
{
    const auto settings = m_parts.settings;
    auto save = settings->saveSetting(SettingKeys::retentionMode.name, retentionModeSettingValue(mode));
    co_await std::move(save);
}

QCoro::Task<void> RetentionService::recordAnnouncement(RetentionAnnouncement announcement)
{
    const auto settings = m_parts.settings;
    auto save = settings->saveSetting(SettingKeys::retentionAnnouncement.name, announcement.toJson());
    co_await std::move(save);
}

QCoro::Task<RetentionTrace> RetentionService::purge(RetentionScope scope)
{
    auto run = runPurge(std::move(scope), false);
    const RetentionPurgeReport report = co_await std::move(run);
    // Only the trace goes on to the caller; lostRows is filled by a dry run alone.
    co_return report.trace;
}

QCoro::Task<RetentionPurgeReport> RetentionService::dryRunPurge(RetentionScope scope)
{
    auto run = runPurge(std::move(scope), true);
    co_return co_await std::move(run);
}

QCoro::Task<RetentionPurgeReport> RetentionService::runPurge(RetentionScope scope, bool dryRun)
{
    const RetentionServiceParts parts = m_parts;
    // Lives outside the body so that the report outlasts the exception that ends a dry run.
    std::optional<RetentionPurgeReport> report;
    // Captures by reference the scope, the parts and the report, which stay in this coroutine's
    // frame until the await at the end is over.
    auto body = [&](DbScope& db) -> QCoro::Task<void> {
        // Passed to the repository calls below so that they read and write in this transaction and
        // see its earlier steps.
        DbWriteScope write(db);
        QMap<QString, int> before;
        if (dryRun) {
            // Has to run before the first deletion, since the losses are the difference from the
            // count at the end.
            auto counting = countSynchronisedRows(db);
            before = co_await std::move(counting);
        }

        // What holds now, not what the teacher saw: another device may have changed the period.
        auto readSettings = parts.settings->getSettings(write);
        const StoredRetention stored = storedRetention(co_await std::move(readSettings));
        auto readBounds = parts.schoolYears->getAll(write);
        const QMap<QString, SchoolYearConfig> bounds = co_await std::move(readBounds);
        const SchoolYearConfigSet configSet = SchoolYearConfigSet::validated(bounds, stored.country);
        const Instant now = parts.now();
        // Only the years of the scope are put to the policy, so a year that has become due since
        // the scope was made is not added. With 19/20 and 20/21 in the scope and only 19/20 still
        // due, the warning below reports 1.
        const QStringList years = RetentionPolicy::purgeEligibleYears(scope.years, now, configSet, stored.mode);
        if (years.size() != scope.years.size()) {
            AppLogger::warn(QStringLiteral("Löschung behält %1 nicht mehr fällige(s) Schuljahr(e)")
                                .arg(scope.years.size() - years.size()),
                            LogArea::retention);
        }
        // Set only if both the scope and the current rules have a cutoff, and then to the earlier
        // day: 2021-07-31 in the scope and 2020-07-31 now give 2020-07-31. Lessons the scope did
        // not cover are therefore kept.
        std::optional<CalendarDay> cutoff;
        if (const std::optional<CalendarDay> current = RetentionPolicy::untisPurgeCutoff(now, configSet, stored.mode);
            scope.lessonCutoff && current) {
            cutoff = std::min(*scope.lessonCutoff, *current);
        }
        // Stands before the first deletion. A cutoff alone is enough to go on; the year set is
        // then empty and the trace has no oldest year.
        if (years.isEmpty() && !cutoff) {
            throw StateError(QStringLiteral("Nichts mehr zu löschen: kein Schuljahr ist noch fällig"));
        }
        const QSet<QString> yearSet = setOf(years);

        // The counts of the trace are taken here, not copied from the scope.
        RetentionTrace trace;
        trace.at = parts.today();
        trace.oldestYear = years.isEmpty() ? QString() : years.first();
        // Counting comes before deleting, because in this transaction the deleted rows would no
        // longer be found.
        auto cascade = parts.inventory->countCascadeOfYears(write, yearSet);
        const CascadeCounts counts = co_await std::move(cascade);
        trace.students = counts.students;
        trace.grades = counts.grades;
        auto readRefs = parts.classes->classRefs(write);
        trace.classes = classesOf(co_await std::move(readRefs), yearSet);
        auto holidays = parts.holidays->countForYears(write, yearSet);
        trace.holidays = co_await std::move(holidays);
        trace.schoolYears = storedOf(bounds, yearSet);
        // One span serves both the count and the deletion, so the number in the trace covers the
        // same days as the lessons cleared.
        const std::optional<DaySpan> lessonSpan =
            cutoff ? std::optional(DaySpan(kFirstLessonDay, *cutoff)) : std::nullopt;
        if (lessonSpan) {
            auto lessons = parts.inventory->countLessonsInRange(write, *lessonSpan);
            trace.untisLessons = co_await std::move(lessons);
        }

        auto classes = parts.purge->deleteClassesOfYears(write, yearSet);
        co_await std::move(classes);
        for (const QString& label : years) {
            auto holidayRows = parts.holidays->deleteHolidaysForYear(write, label);
            co_await std::move(holidayRows);
            auto boundsRow = parts.schoolYears->deleteForLabel(write, label);
            co_await std::move(boundsRow);
        }
        if (lessonSpan) {
            auto lessons = parts.purge->clearLessonsInRange(write, *lessonSpan);
            co_await std::move(lessons);
        }
        auto saveTrace = parts.settings->saveSetting(write, SettingKeys::retentionLastPurge.name, trace.toJson());
        co_await std::move(saveTrace);

        // Set before the transaction ends, but returned only if it commits or the dry run ends it;
        // if the commit fails, the exception passes the catch below.
        report = RetentionPurgeReport{trace, {}};
        if (dryRun) {
            auto counting = countSynchronisedRows(db);
            const QMap<QString, int> after = co_await std::move(counting);
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                // Rows before less rows after: 6 and 2 give a loss of 4. A table that gained a
                // row, from 3 to 4, gets -1.
                report->lostRows.insert(it.key(), it.value() - after.value(it.key()));
            }
            throw DryRunRollback{};
        }
    };
    // Only the dry run's own marker is swallowed. Other exceptions reach the caller, so the report
    // is set whenever the return below is reached.
    try {
        auto privileged = parts.database->runPrivileged(body);
        co_await std::move(privileged);
    } catch (const DryRunRollback&) {
    }
    co_return std::move(*report);
}

}  // namespace sorvantik
