/*
 * Provides the label of the active school year: the stored year's label once the local stream has
 * delivered one, otherwise the label the configuration gives for today.
 */
#include "app/core/school_year/active_year.h"

#include "app/core/school_year/providers.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/stream_provider.h"

namespace sorvantik {

namespace {

const StreamProvider<std::optional<ActiveYearState>>
    activeYearLocalProvider(QStringLiteral("activeYearLocalProvider"),
                            [](Ref& ref) { return ref.watch(schoolYearViewQueriesProvider)->watchActiveYear(); });

}  // namespace

const Provider<QString> activeYearProvider(QStringLiteral("activeYearProvider"), [](Ref& ref) {
    const QString current = ref.watch(schoolYearConfigProvider).labelOf(ref.watch(todayProvider));
    const AsyncValue<std::optional<ActiveYearState>> stored = ref.watch(activeYearLocalProvider);
    // Two levels can be empty: the stream may have no value yet, or its value may hold no year.
    if (const std::optional<ActiveYearState>* state = stored.valueOrNull(); state && *state) {
        return (*state)->label;
    }
    return current;
});

}  // namespace sorvantik
