/*
 * Builds the German texts for retention modes, previews, prompts and the last purge. Scopes and
 * traces are first reduced to the same `RetentionCounts`, so `namedList` can word both in the same
 * way. The message functions put the oldest school year, a time or a lead around that list. They
 * keep no state, and each result depends on the arguments alone.
 */
#include "app/features/settings/retention/retention_texts.h"

#include "app/core/utils/dates/date_helper.h"
#include "packages/retention/retention_coverage.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace sorvantik {

namespace {

// "2019/20" gives "Schuljahr 2019/20 und älter"; without a year the text falls back to "Alte
// Daten".
QString oldestText(const QString& oldestYear)
{
    return oldestYear.isEmpty() ? QStringLiteral("Alte Daten")
                                : QStringLiteral("Schuljahr ") + oldestYear + QStringLiteral(" und älter");
}

// The named list: one entry per group in the enum's order; a group with a count is listed with
// it when above 0, one without when a group it hangs on has a count above 0.
QString namedList(const RetentionCounts& counts)
{
    using G = RetentionGroup;
    struct Entry
    {
        G group;
        const char* label;
        // None means that the group has no count of its own, which differs from a count of 0: the
        // former is decided by its root groups, the latter is left out.
        std::optional<int> count;
    };
    const Entry entries[] = {
        {G::klassen, "Klassen", counts.classes},
        {G::lernende, "Lernende", counts.students},
        {G::noten, "Noten", counts.grades},
        {G::leistungsnachweise, "Leistungsnachweise", std::nullopt},
        {G::tagesgeschehen, "Anwesenheiten und Ereignisse", std::nullopt},
        {G::organisation, "Checklisten und Sitzpläne", std::nullopt},
        {G::stundenplanSerien, "Stundenplan-Serien", std::nullopt},
        {G::untisStunden, "Stundenplan-Einträge", counts.untisLessons},
        {G::ferien, "Ferientage", counts.holidays},
        {G::schuljahre, "Schuljahres-Einstellungen", counts.schoolYears},
    };
    // A group without a count yields 0, so only counted groups can cause a dependent one to be
    // listed.
    const auto countOf = [&entries](G group) {
        for (const Entry& entry : entries) {
            if (entry.group == group) {
                return entry.count.value_or(0);
            }
        }
        return 0;
    };
    QStringList listed;
    for (const Entry& entry : entries) {
        const QString label = QString::fromUtf8(entry.label);
        if (entry.count) {
            if (*entry.count > 0) {
                listed.append(QString::number(*entry.count) + u' ' + label);
            }
            continue;
        }
        // With 12 students and no classes, a group whose roots include `lernende` is listed by its
        // label alone, while "12 Lernende" carries the number.
        const QSet<G> roots = rootGroupsOf(entry.group);
        if (std::any_of(roots.begin(), roots.end(), [&](G root) { return countOf(root) > 0; })) {
            listed.append(label);
        }
    }
    // Empty when no group qualified; `retentionTraceLabel` relies on this to leave out its
    // brackets.
    return listed.join(QStringLiteral(", "));
}

}  // namespace

RetentionCounts RetentionCounts::of(const RetentionScope& scope)
{
    // The values are matched by position, so their order has to follow the fields of
    // `RetentionCounts`; two swapped counts would appear under each other's label.
    return {scope.classes, scope.students, scope.grades, scope.holidays, scope.schoolYears, scope.untisLessons};
}

RetentionCounts RetentionCounts::of(const RetentionTrace& trace)
{
    return {trace.classes, trace.students, trace.grades, trace.holidays, trace.schoolYears, trace.untisLessons};
}

QString retentionModeLabel(const RetentionMode& mode)
{
    if (const auto* automatic = std::get_if<AutoAfterYears>(&mode)) {
        return QStringLiteral("Nach %1 Jahren automatisch löschen").arg(automatic->years);
    }
    if (const auto* ask = std::get_if<AskAfterYears>(&mode)) {
        return QStringLiteral("Nach %1 Jahren nachfragen").arg(ask->years);
    }
    // What is neither automatic nor asking is NeverDelete.
    return QStringLiteral("Nie löschen");
}

QString retentionDurationLabel(const RetentionMode& mode)
{
    // Asking and automatic deletion get the same text for the same period. `RetentionChoiceModel`
    // compares these labels to check a row and to decide on a new preview, so wording that told
    // the two modes apart would change both.
    const std::optional<int> years = retentionYearsOf(mode);
    return years ? QStringLiteral("Nach %1 Jahren").arg(*years) : QStringLiteral("Nie löschen");
}

QString retentionPreview(const RetentionMode& mode, const RetentionScope& scope)
{
    // Tested before the scope, which plays no part when nothing is ever deleted.
    if (std::holds_alternative<NeverDelete>(mode)) {
        return QStringLiteral("Es wird nichts automatisch gelöscht.");
    }
    if (scope.isEmpty()) {
        return QStringLiteral("Damit ist derzeit nichts löschreif.");
    }
    // A scope can hold data without naming a school year, hence the wording for 0. With two years
    // and 4 classes the text starts "Damit werden 2 Schuljahre löschreif: 4 Klassen".
    const qsizetype years = scope.years.size();
    const QString lead = years == 0   ? QStringLiteral("Damit werden alte Daten löschreif")
                         : years == 1 ? QStringLiteral("Damit wird 1 Schuljahr löschreif")
                                      : QStringLiteral("Damit werden %1 Schuljahre löschreif").arg(years);
    return lead + QStringLiteral(": ") + retentionScopeList(RetentionCounts::of(scope)) + u'.';
}

QString retentionScopeList(const RetentionCounts& counts)
{
    return namedList(counts);
}

QString retentionDeleteMessage(const RetentionScope& scope)
{
    // `first` must not be called on an empty list. The first entry is taken as the oldest, so the
    // years have to be in ascending order.
    const QString oldest = scope.years.isEmpty() ? QString() : scope.years.first();
    return oldestText(oldest) + QStringLiteral(" endgültig löschen: ") + retentionScopeList(RetentionCounts::of(scope))
           + QStringLiteral(".\n\nUnwiderruflich auf allen Geräten.");
}

QString retentionWhenText(CalendarDay today, CalendarDay due)
{
    // A day that is due today or already past gives 0 or less and gets the vague wording; 1
    // becomes "morgen", 3 becomes "in 3 Tagen".
    const int64_t days = today.daysUntil(due);
    if (days <= 0) {
        return QStringLiteral("in den nächsten Tagen");
    }
    return days == 1 ? QStringLiteral("morgen") : QStringLiteral("in %1 Tagen").arg(days);
}

QString retentionAnnouncementMessage(const RetentionScope& scope, const QString& when)
{
    // Without a year the closing bracket about older school years is left out, and the sentence
    // ends right after the list.
    const QString oldest = scope.years.isEmpty() ? QString() : scope.years.first();
    return QStringLiteral("Nach der von dir eingestellten Aufbewahrungsdauer werden ") + when
           + QStringLiteral(" automatisch gelöscht: ") + retentionScopeList(RetentionCounts::of(scope))
           + (oldest.isEmpty() ? QString() : QStringLiteral(" (Schuljahr ") + oldest + QStringLiteral(" und älter)"))
           + u'.';
}

QString retentionTraceLabel(const RetentionTrace& trace)
{
    // Kept in a variable because it is needed twice: an empty list would otherwise leave a bare
    // pair of brackets behind the year.
    const QString list = retentionScopeList(RetentionCounts::of(trace));
    return DateHelper::formatDate(trace.at) + QStringLiteral(" – ") + oldestText(trace.oldestYear)
           + (list.isEmpty() ? QString() : QStringLiteral(" (") + list + u')');
}

}  // namespace sorvantik
