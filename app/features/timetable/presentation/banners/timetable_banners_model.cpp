/*
 * Feeds one banner context from watched providers and turns it, together with the week and theme
 * handed in from outside, into the list of banner specs. A changed input ends in update(), which
 * refreshes colours, page availability and actions, has timetableBannerSpecs compute the banners
 * and compares them with what was last shown. Listeners hear specsChanged only when that
 * comparison differs. The button callbacks hold a guarded pointer to the model and look up its
 * container when they are pressed, not when they are built.
 */
#include "app/features/timetable/presentation/banners/timetable_banners_model.h"

#include "app/core/providers/neighbour_providers.h"
#include "app/core/router/app_nav.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/school_year/active_year.h"
#include "app/core/time/time_providers.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/features/timetable/current_slot_provider.h"
#include "app/features/timetable/presentation/banners/untis_sync_feedback.h"
#include "app/shared/active_school_year/active_school_year.h"
#include "app/shared/widgets/untis_disconnect/untis_disconnect_dialog.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

// Loading and error win over a value held at the same time, so a reload that still carries its old
// value also counts as none.
template<typename T>
std::optional<T> valueOf(const AsyncValue<T>& value)
{
    if (value.isLoading() || value.hasError() || !value.hasValue()) {
        return std::nullopt;
    }
    return *value.valueOrNull();
}

}  // namespace

TimetableBannersModel::TimetableBannersModel(QObject* parent)
    : ViewModel(parent)
{
    watch(currentSlotProvider, [this](const AsyncValue<CurrentSlot>& slot) {
        m_context.currentSlot = valueOf(slot);
        update();
    });
    watch(activeYearProvider, [this](const QString& label) {
        m_context.viewedLabel = label;
        update();
    });
    watch(untisFetchSiteProvider, [this](const std::shared_ptr<UntisFetchSite>& site) {
        // No site at all counts as fetching on the device; only a site that denies it turns this
        // off.
        m_context.fetchesOnDevice = !site || site->fetchesOnDevice();
        update();
    });
    watch(untisImportProvider, [this](const AsyncValue<UntisImport>& state) {
        m_context.importState = valueOf(state);
        update();
    });
    watch(untisRejectionProvider, [this](const AsyncValue<std::optional<UntisRejection>>& rejection) {
        // The provider's value is itself optional, so valueOf returns an optional inside an
        // optional. value_or flattens it: loading, failed and "loaded, but no rejection" all end
        // as none.
        m_context.rejection = valueOf(rejection).value_or(std::nullopt);
        update();
    });
    watch(viewedYearHolidaysMissingProvider, [this](const AsyncValue<bool>& missing) {
        m_context.holidaysMissing = valueOf(missing);
        update();
    });
    watch(nextHolidayBannerStateProvider, [this](const AsyncValue<std::optional<HolidayBannerState>>& next) {
        m_context.nextHoliday = valueOf(next).value_or(std::nullopt);
        update();
    });
}

void TimetableBannersModel::setWeek(const QVariant& week)
{
    SharedTimetableWeek value = week.value<SharedTimetableWeek>();
    // Equal means the same pointer or equal content; the null checks come first because either
    // side may be null.
    const bool same = value == m_week || (value && m_week && *value == *m_week);
    // The new pointer is kept even for equal content; only the signal and the recomputation are
    // skipped.
    m_week = std::move(value);
    if (same) {
        return;
    }
    Q_EMIT weekChanged();
    update();
}

void TimetableBannersModel::setTheme(Theme* theme)
{
    if (theme == m_theme) {
        return;
    }
    // The old theme must be cut off first, or its colour changes would keep triggering update()
    // here.
    disconnect(m_themeConnection);
    m_theme = theme;
    if (theme != nullptr) {
        m_themeConnection = connect(theme, &Theme::colorsChanged, this, &TimetableBannersModel::update);
    }
    Q_EMIT themeChanged();
    update();
}

bool TimetableBannersModel::seatingPlanPage() const
{
    // RoutePage::of needs a non-const pointer, hence the cast. Without a page or a router the
    // answer is false, and the name must match the one the page is registered under.
    const RoutePage* page = RoutePage::of(const_cast<TimetableBannersModel*>(this));
    return page != nullptr && page->router() != nullptr
           && page->router()->registeredPage(QStringLiteral("SeatingPlanScreen")).has_value();
}

TimetableBannerActions TimetableBannersModel::actions()
{
    // The callbacks are copied out of the model and may be called after it is destroyed; the
    // guarded pointer is then null and the press does nothing.
    const QPointer<TimetableBannersModel> self = this;
    // Each action runs in the strip's session while the strip is there.
    const auto run = [self](auto start, const char* label) {
        if (!self || self->container() == nullptr || self->container()->isDisposed()) {
            return;
        }
        detach(start(self.data(), *self->container()), LogArea::ui, QString::fromUtf8(label));
    };
    TimetableBannerActions actions;
    // Does not go through run because it needs the page's router as well as the session. Today is
    // read at the press, so a banner built before midnight still opens with the new date.
    actions.openSeatingPlan = [self](const SchoolClassEntity& schoolClass) {
        RoutePage* page = self ? RoutePage::of(self.data()) : nullptr;
        Container* session = self ? self->container() : nullptr;
        if (page == nullptr || page->router() == nullptr || session == nullptr) {
            return;
        }
        detach(AppNav::seatingPlan(*page->router(), schoolClass, session->read(todayProvider)), LogArea::ui,
               QStringLiteral("Sitzplan öffnen"));
    };
    actions.switchYear = [run](const QString& label) {
        run(
            [label](QObject* context, Container& session) {
                return switchActiveSchoolYear(context, session, label, YearChoiceReason::user);
            },
            "Schuljahr wechseln");
    };
    actions.openUntisDisconnect = [run](bool disrupted) {
        run([disrupted](QObject* context,
                        Container& session) { return showUntisDisconnectDialog(context, session, disrupted); },
            "WebUntis trennen");
    };
    actions.reimport = [run] {
        run([](QObject* context, Container& session) { return reimportUntisTimetable(context, session); },
            "Stundenplan neu importieren");
    };
    actions.loadHolidays = [run](const QString& label) {
        run([label](QObject* context, Container& session) { return ensureHolidaysForYear(context, session, label); },
            "Ferien laden");
    };
    actions.forceSync = [run](CalendarDay monday) {
        run([monday](QObject* context, Container& session) { return triggerForcedUntisSync(context, session, monday); },
            "Stundenplan synchronisieren");
    };
    return actions;
}

void TimetableBannersModel::update()
{
    // Without a week the list is emptied and announced once; m_shown is then empty, so further
    // calls stay silent.
    if (!m_week) {
        if (m_shown) {
            m_shown.reset();
            m_specs.clear();
            Q_EMIT specsChanged();
        }
        return;
    }
    // Without a theme the context keeps the colours it last had, 0 at the start.
    if (m_theme) {
        m_context.primary = m_theme->shown().scheme.primary;
        m_context.error = m_theme->shown().scheme.error;
    }
    // No watch reports a change of the registered pages, so this is asked again on each update.
    m_context.seatingPlanPage = seatingPlanPage();
    m_context.actions = actions();
    const QList<BannerSpec> specs = timetableBannerSpecs(*m_week, m_context);
    // A new list only when something shown (or the week an action acts on) changed: the minute
    // tick mostly changes nothing.
    ShownBanners shown{m_week->monday, {}};
    // The std::function members cannot be compared, so icon, accent (0 for none) and both tile
    // texts stand for a banner.
    for (const BannerSpec& spec : specs) {
        shown.banners.append({spec.icon, spec.accent ? spec.accent->rgba() : 0u, bannerTileText(spec, false),
                              bannerTileText(spec, true)});
    }
    // An empty m_shown equals no value: the first update for a week with no banners still emits
    // specsChanged with an empty list, and a second identical one returns here.
    if (m_shown == shown) {
        return;
    }
    m_shown = std::move(shown);
    m_specs.clear();
    for (const BannerSpec& spec : specs) {
        m_specs.append(QVariant::fromValue(spec));
    }
    Q_EMIT specsChanged();
}

}  // namespace sorvantik
