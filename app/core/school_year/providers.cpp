/*
 * Builds the session's school-year capability and derives the years and bounds that screens read.
 * One capability is made from preferences, repository, shift preview and settings, and its members
 * are handed out through separate providers, so all of them come from the same build. The stored
 * rows flow into the validated configuration set, and from both of these, the class and holiday
 * years and today comes the list of years to offer. A stream without a value counts as empty on
 * that way.
 */
#include "app/core/school_year/providers.h"

#include "app/core/providers/composition_ports.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/school_year/data_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/async_join.h"
#include "packages/school_year/existing_years.h"
#include "packages/school_year/school_year_capability.h"

#include <algorithm>

namespace sorvantik {

namespace {

const Provider<std::shared_ptr<SchoolYearCapability>>
    schoolYearCapabilityProvider(QStringLiteral("schoolYearCapabilityProvider"), [](Ref& ref) {
        // Today is read at each call. A service kept past this build (a command still running)
        // no longer reaches the container and asks the clock itself.
        Container* container = &ref.container();
        const BuildToken token = ref.token();
        // The shared pointer keeps the clock alive for a service that outlives this build.
        const std::shared_ptr<const Clock> clock = ref.read(clockProvider);
        // The token is asked before the container pointer is used, because a raw pointer does not
        // keep the container alive. While the build is current the day comes from todayProvider,
        // so an override of that provider counts here too.
        auto today = [container, token, clock] {
            return token.isCurrent() ? container->read(todayProvider) : clock->now().toLocalDay();
        };
        return std::make_shared<SchoolYearCapability>(buildSchoolYearCapability(
            ref.watch(localPrefsStoreProvider), ref.watch(schoolYearRepositoryProvider),
            ref.watch(semesterShiftPreviewProvider), ref.watch(settingsRepositoryProvider), std::move(today)));
    });

// Makes a provider for the one member that the pointer to member selects. Port may be a base of
// Member: the shared pointer converts on return, so callers depend on the interface.
template<typename Port, typename Member>
Provider<std::shared_ptr<Port>> capabilityMember(const QString& name,
                                                 std::shared_ptr<Member> SchoolYearCapability::*member)
{
    return Provider<std::shared_ptr<Port>>(name, [member](Ref& ref) -> std::shared_ptr<Port> {
        return (*ref.watch(schoolYearCapabilityProvider)).*member;
    });
}

}  // namespace

const Provider<std::shared_ptr<ISchoolYearBoundsQueries>> schoolYearBoundsQueriesProvider =
    capabilityMember<ISchoolYearBoundsQueries>(QStringLiteral("schoolYearBoundsQueriesProvider"),
                                               &SchoolYearCapability::boundsQueries);
const Provider<std::shared_ptr<SchoolYearBoundsCommands>> schoolYearBoundsCommandsProvider =
    capabilityMember<SchoolYearBoundsCommands>(QStringLiteral("schoolYearBoundsCommandsProvider"),
                                               &SchoolYearCapability::boundsCommands);
const Provider<std::shared_ptr<ISchoolYearViewQueries>> schoolYearViewQueriesProvider =
    capabilityMember<ISchoolYearViewQueries>(QStringLiteral("schoolYearViewQueriesProvider"),
                                             &SchoolYearCapability::viewQueries);
const Provider<std::shared_ptr<ISchoolYearViewCommands>> schoolYearViewCommandsProvider =
    capabilityMember<ISchoolYearViewCommands>(QStringLiteral("schoolYearViewCommandsProvider"),
                                              &SchoolYearCapability::viewCommands);

const StreamProvider<QMap<QString, SchoolYearConfig>>
    schoolYearRowsProvider(QStringLiteral("schoolYearRowsProvider"),
                           [](Ref& ref) { return ref.watch(schoolYearRepositoryProvider)->watchAll(); });

// Rows that are not known yet count as none, so there is a set from the first read on. The country
// matters even then: with no rows and AT, 15 August 2025 still belongs to 24/25.
const Provider<SchoolYearConfigSet> schoolYearConfigProvider(QStringLiteral("schoolYearConfigProvider"), [](Ref& ref) {
    return SchoolYearConfigSet::validated(
        displayOr(ref.watch(schoolYearRowsProvider), QMap<QString, SchoolYearConfig>()),
        ref.watch(regionSelectionProvider).country);
});

const StreamProvider<QSet<QString>> classYearsProvider(QStringLiteral("classYearsProvider"), [](Ref& ref) {
    return ref.watch(classInventoryProvider)->watchYearsWithClasses();
});

const StreamProvider<QSet<QString>> holidayYearsProvider(QStringLiteral("holidayYearsProvider"), [](Ref& ref) {
    return ref.watch(holidayYearInventoryProvider)->watchYearsWithHolidays();
});

const Provider<QStringList> availableSchoolYearsProvider(QStringLiteral("availableSchoolYearsProvider"), [](Ref& ref) {
    const QMap<QString, SchoolYearConfig> rows =
        displayOr(ref.watch(schoolYearRowsProvider), QMap<QString, SchoolYearConfig>());
    // The bounds count by the keys of the raw rows, not of the validated set, so a label whose
    // stored bounds do not fit it still goes in.
    QSet<QString> years = existingSchoolYears(displayOr(ref.watch(classYearsProvider), QSet<QString>()),
                                              QSet<QString>(rows.keyBegin(), rows.keyEnd()),
                                              displayOr(ref.watch(holidayYearsProvider), QSet<QString>()));
    // The set absorbs repeats. With classes in 22/23 and bounds for 23/24, 15 March 2025 adds
    // 24/25 and 25/26, which makes four labels; classes in 24/25 would add no fifth.
    for (const QString& label : ref.watch(schoolYearConfigProvider).currentAndNextLabel(ref.watch(todayProvider))) {
        years.insert(label);
    }
    QStringList labels(years.begin(), years.end());
    // Labels are compared as text, and since they have the same width, descending order puts
    // "25/26" before "24/25".
    std::sort(labels.begin(), labels.end(), std::greater<>());
    return labels;
});

}  // namespace sorvantik
