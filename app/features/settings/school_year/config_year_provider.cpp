/*
 * Yields the viewed year unless a choice is stored; build compares the viewed year with the last
 * one it saw to decide whether that choice still stands.
 */
#include "app/features/settings/school_year/config_year_provider.h"

#include "app/core/school_year/active_year.h"

namespace sorvantik {

QString ConfigYearNotifier::build(Ref& ref)
{
    const QString viewed = ref.watch(activeYearProvider);
    if (viewed != m_lastViewed) {
        m_lastViewed = viewed;
        m_choice.reset();
    }
    return m_choice.value_or(viewed);
}

void ConfigYearNotifier::set(const QString& label)
{
    // Kept besides the published state, so a rebuild under the same viewed year returns it again.
    m_choice = label;
    setState(label);
}

const NotifierProvider<ConfigYearNotifier> configYearProvider(QStringLiteral("configYearProvider"),
                                                              [] { return std::make_shared<ConfigYearNotifier>(); });

}  // namespace sorvantik
