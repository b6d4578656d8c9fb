/*
 * Describes in a fixed list how a purge reaches each table and traces a group back to the
 * explicitly deleted groups it depends on. The list is built on first use and then only read;
 * rootGroupsOf starts at the entries of a group and climbs from parent to parent through entryOf.
 * The detail text is looked up as a table name for byCascade entries only.
 */
#include "packages/retention/retention_coverage.h"

namespace sorvantik {

namespace {

using Kind = RetentionCoverageEntry::Kind;

QList<RetentionCoverageEntry> buildCoverage()
{
    const auto explicitly = [](const char* table, const char* call, RetentionGroup group) {
        return RetentionCoverageEntry{QString::fromLatin1(table), Kind::explicitly, QString::fromLatin1(call), group};
    };
    const auto byCascade = [](const char* table, const char* parent, RetentionGroup group) {
        return RetentionCoverageEntry{QString::fromLatin1(table), Kind::byCascade, QString::fromLatin1(parent), group};
    };
    // Takes no group, so rootGroupsOf never starts from such an entry.
    const auto notYearScoped = [](const char* table, const QString& reason) {
        return RetentionCoverageEntry{QString::fromLatin1(table), Kind::notYearScoped, reason, std::nullopt};
    };
    using G = RetentionGroup;
    // The parent of a byCascade row must be spelled exactly like the table of another row;
    // otherwise entryOf finds nothing and the chain gives no root.
    return {
        explicitly("school_classes", "_purge.deleteClassesOfYears", G::klassen),
        explicitly("holidays", "_holidayRepo.deleteHolidaysForYear", G::ferien),
        explicitly("school_years", "_schoolYearRepo.deleteForLabel", G::schuljahre),
        explicitly("untis_lessons", "_purge.clearLessonsInRange", G::untisStunden),
        byCascade("students", "school_classes", G::lernende),
        byCascade("schedules", "school_classes", G::stundenplanSerien),
        byCascade("web_untis_mappings", "school_classes", G::stundenplanSerien),
        byCascade("room_elements", "school_classes", G::organisation),
        byCascade("checklists", "school_classes", G::organisation),
        byCascade("assessments", "school_classes", G::leistungsnachweise),
        byCascade("grades", "students", G::noten),
        byCascade("grade_overrides", "students", G::leistungsnachweise),
        byCascade("student_events", "students", G::tagesgeschehen),
        byCascade("daily_student_statuses", "students", G::tagesgeschehen),
        byCascade("checklist_states", "students", G::organisation),
        notYearScoped("app_settings",
                      QStringLiteral("Konto-Ebene: Schlüssel/Wert ohne Jahresbezug. Hier wohnt auch die Löschspur "
                                     "selbst – sie muss die Löschung überleben.")),
        notYearScoped("timegrid_units",
                      QStringLiteral("Stundenraster des Kontos (Wochentag, Stunde, Uhrzeiten) – kein Jahr, keine "
                                     "Klasse, kein Datum.")),
    };
}

// The pointer leads into the static list, which is never changed after it is built, so it stays
// valid.
const RetentionCoverageEntry* entryOf(const QString& table)
{
    for (const RetentionCoverageEntry& entry : retentionCoverage()) {
        if (entry.table == table) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

const QList<RetentionCoverageEntry>& retentionCoverage()
{
    static const QList<RetentionCoverageEntry> coverage = buildCoverage();
    return coverage;
}

// Several entries of a group may end at the same root, and the set merges them: room_elements,
// checklists and checklist_states all lead organisation to klassen.
QSet<RetentionGroup> rootGroupsOf(RetentionGroup group)
{
    QSet<RetentionGroup> roots;
    for (const RetentionCoverageEntry& entry : retentionCoverage()) {
        if (entry.group != group) {
            continue;
        }
        const RetentionCoverageEntry* step = &entry;
        // The table has no cycles; the bound only keeps a broken edit from looping.
        for (int hops = 0; step && step->kind == Kind::byCascade && hops < retentionCoverage().size(); ++hops) {
            // For noten the walk starts at grades, goes to students and then to school_classes,
            // which is explicit, so the root is klassen after two hops.
            step = entryOf(step->detail);
        }
        // An explicitly deleted group is its own root, as ferien is after no hop at all. An
        // unknown parent leaves step null and adds nothing.
        if (step && step->kind == Kind::explicitly && step->group) {
            roots.insert(*step->group);
        }
    }
    return roots;
}

}  // namespace sorvantik
