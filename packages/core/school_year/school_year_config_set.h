#pragma once

#include "packages/core/school_year/school_year.h"
#include "packages/core/school_year/school_year_config.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace sorvantik {

// All stored school-year configurations of an account with its country: places every day in
// its school year. Years without a stored configuration use the country's default bounds.
class SchoolYearConfigSet
{
public:
    static SchoolYearConfigSet forCountry(const QString& country);
    // Keeps the configurations that fit their label; the other labels go to rejected(). Never throws.
    static SchoolYearConfigSet validated(const QMap<QString, SchoolYearConfig>& stored, const QString& country);

    const QMap<QString, SchoolYearConfig>& configs() const noexcept { return m_configs; }
    const QString& country() const noexcept { return m_country; }
    const QSet<QString>& rejected() const noexcept { return m_rejected; }

    // Throws ArgumentError "Kein Schuljahr-Label (NN/NN)" for an unreadable label.
    SchoolYear of(const QString& label) const;
    // Throws StateError when no year around the day's own contains it, which configurations
    // that fit their labels rule out.
    QString labelOf(CalendarDay day) const;
    SchoolYear containing(CalendarDay day) const;
    // The day's label and the one after it.
    QStringList currentAndNextLabel(CalendarDay day) const;

    friend bool operator==(const SchoolYearConfigSet&, const SchoolYearConfigSet&) = default;

private:
    SchoolYearConfigSet(QMap<QString, SchoolYearConfig> configs, QString country, QSet<QString> rejected);

    int startYearOf(CalendarDay day) const;
    SchoolYear ofStartYear(int startYear) const;
    CalendarDay beginOf(int startYear) const;
    SchoolYearScope scopeOf(int startYear) const;
    const SchoolYearConfig* stored(int startYear) const;

    QMap<QString, SchoolYearConfig> m_configs;
    QString m_country;
    QSet<QString> m_rejected;
};

size_t qHash(const SchoolYearConfigSet& set, size_t seed = 0) noexcept;

}  // namespace sorvantik
