/*
 * Works out the half-year to show from the viewed year's bounds and today, unless setFilter has
 * set a choice. The last default and the choice are members, so they carry over from one build to
 * the next.
 */
#include "app/core/school_year/semester_filter.h"

#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/time/time_providers.h"

namespace sorvantik {

int SemesterFilterNotifier::build(Ref& ref)
{
    const SchoolYearConfigSet& configs = ref.watch(schoolYearConfigProvider);
    const QString viewed = ref.watch(activeYearProvider);
    const CalendarDay today = ref.watch(todayProvider);
    const int fallback = configs.of(viewed).semesterOf(today);
    // The first build finds no last default and stores one. A choice of 0 on 20 January, default
    // 1, lasts until 1 February turns the default to 2.
    if (fallback != m_lastDefault) {
        m_lastDefault = fallback;
        m_choice.reset();
    }
    return m_choice.value_or(fallback);
}

void SemesterFilterNotifier::setFilter(int value)
{
    // Kept as well as published, so that the next build returns it again.
    m_choice = value;
    setState(value);
}

const NotifierProvider<SemesterFilterNotifier> semesterFilterProvider(QStringLiteral("semesterFilterProvider"), [] {
    return std::make_shared<SemesterFilterNotifier>();
});

}  // namespace sorvantik
