/*
 * Places days in school years by their start year. A label is parsed, or a day is matched against
 * neighbouring years, to get a start year; from it come the label, the configuration (stored, or
 * the country's default) and the scope. Each scope ends where the next year begins, so changing
 * how a beginning is worked out moves two scopes at once. Instances are built through the two
 * factories, and the query methods only read them.
 */
#include "packages/core/school_year/school_year_config_set.h"

#include "packages/core/app_error.h"
#include "packages/core/school_year/school_year_label.h"

#include <QHashFunctions>

namespace sorvantik {

SchoolYearConfigSet::SchoolYearConfigSet(QMap<QString, SchoolYearConfig> configs, QString country,
                                         QSet<QString> rejected)
    : m_configs(std::move(configs))
    , m_country(std::move(country))
    , m_rejected(std::move(rejected))
{
}

SchoolYearConfigSet SchoolYearConfigSet::forCountry(const QString& country)
{
    return SchoolYearConfigSet({}, country, {});
}

SchoolYearConfigSet SchoolYearConfigSet::validated(const QMap<QString, SchoolYearConfig>& stored,
                                                   const QString& country)
{
    QMap<QString, SchoolYearConfig> configs;
    QSet<QString> rejected;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Each label lands in exactly one of the two results; of a refused entry only the label is
        // kept, so its year then falls back on the default bounds.
        if (it.value().fitsLabel(it.key())) {
            configs.insert(it.key(), it.value());
        } else {
            rejected.insert(it.key());
        }
    }
    return SchoolYearConfigSet(std::move(configs), country, std::move(rejected));
}

SchoolYear SchoolYearConfigSet::of(const QString& label) const
{
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    if (!parsed) {
        throw ArgumentError(QStringLiteral("Kein Schuljahr-Label (NN/NN)"), QStringLiteral("label"));
    }
    // Only the first number counts: "24/30" gives start year 2024, and the result carries the
    // rebuilt label "24/25".
    return ofStartYear(parsed->startYear);
}

QString SchoolYearConfigSet::labelOf(CalendarDay day) const
{
    return SchoolYearLabel::labelFromStartYear(startYearOf(day));
}

SchoolYear SchoolYearConfigSet::containing(CalendarDay day) const
{
    return ofStartYear(startYearOf(day));
}

QStringList SchoolYearConfigSet::currentAndNextLabel(CalendarDay day) const
{
    const int startYear = startYearOf(day);
    return {SchoolYearLabel::labelFromStartYear(startYear), SchoolYearLabel::labelFromStartYear(startYear + 1)};
}

int SchoolYearConfigSet::startYearOf(CalendarDay day) const
{
    const int year = int(day.year());
    // A first guess from the month alone: with start month 8, a day in March 2025 gives 2024 and
    // one in September 2025 gives 2025.
    const int candidate = day.month() < SchoolYearConfig::startMonthFor(m_country) ? year - 1 : year;
    // Stored bounds may differ from the start month, so both neighbours are tried. With start
    // month 8, a stored 25/26 beginning on 2025-07-28 claims 2025-07-30 through candidate + 1; a
    // stored 24/25 ending on 2025-08-10 keeps 2025-08-05 through candidate - 1.
    for (const int startYear : {candidate + 1, candidate, candidate - 1}) {
        if (scopeOf(startYear).contains(day)) {
            return startYear;
        }
    }
    throw StateError(QStringLiteral("Schuljahr-Grenzen verletzen ihre Label-Jahre – kein Jahr für ")
                     + SchoolYearScope::dayText(day));
}

// Years are worked out from their start year rather than from re-read label texts: "99/00"
// reads as 2099/2100, but the days of 1999/2000 are inside the stored range too.
SchoolYear SchoolYearConfigSet::ofStartYear(int startYear) const
{
    const SchoolYearConfig* config = stored(startYear);
    return SchoolYear{SchoolYearLabel::labelFromStartYear(startYear),
                      config ? *config : SchoolYearConfig::defaultForStartYear(startYear, m_country),
                      scopeOf(startYear)};
}

// A stored year begins on its own first day; a default year begins on its default first day,
// or on the day after the stored year before it when that one runs into it.
CalendarDay SchoolYearConfigSet::beginOf(int startYear) const
{
    if (const SchoolYearConfig* config = stored(startYear)) {
        return config->span.start();
    }
    const CalendarDay defaultStart = SchoolYearConfig::defaultForStartYear(startYear, m_country).span.start();
    // The end is a year's last day, so ending exactly on the default start already counts as
    // running into it. With a default start of 2025-08-01 and a previous end of 2025-08-10, the
    // year begins on 2025-08-11.
    if (const SchoolYearConfig* previous = stored(startYear - 1); previous && previous->span.end() >= defaultStart) {
        return previous->span.end().next();
    }
    return defaultStart;
}

SchoolYearScope SchoolYearConfigSet::scopeOf(int startYear) const
{
    // Both bounds come from beginOf, which makes the until of one year the from of the next.
    return SchoolYearScope{SchoolYearLabel::labelFromStartYear(startYear), beginOf(startYear), beginOf(startYear + 1)};
}

// The pointer leads into m_configs and is null when the year has no entry; use it at once and
// don't keep it beyond the set's lifetime.
const SchoolYearConfig* SchoolYearConfigSet::stored(int startYear) const
{
    const auto found = m_configs.constFind(SchoolYearLabel::labelFromStartYear(startYear));
    return found == m_configs.cend() ? nullptr : &found.value();
}

size_t qHash(const SchoolYearConfigSet& set, size_t seed) noexcept
{
    // Order-independent over the entries, like the equality of the map and the set.
    size_t entries = 0;
    for (auto it = set.configs().cbegin(); it != set.configs().cend(); ++it) {
        // Each entry is hashed with seed 0 and summed; the caller's seed enters once, in the final
        // mix.
        entries += qHashMulti(0, it.key(), it.value());
    }
    return qHashMulti(seed, set.country(), entries,
                      qHashRangeCommutative(set.rejected().begin(), set.rejected().end()));
}

}  // namespace sorvantik
