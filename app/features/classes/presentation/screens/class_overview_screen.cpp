/*
 * Keeps the class overview's display state in step with the session's providers and starts the
 * actions behind its cards and buttons. The watches in the constructor store what they need in
 * members and emit the signals of the properties computed from them, so the getters work on these
 * copies. m_classes is not limited to the viewed year, while m_shown is that year's sorted list;
 * state() compares the two to tell an empty year from a list still on its way. The unlinked-course
 * count has a subscription of its own, which followUnlinked() renews when the container or the
 * year to count changes.
 */
#include "app/features/classes/presentation/screens/class_overview_screen.h"

#include "app/core/router/app_nav.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/classes/presentation/class_screen_rules.h"
#include "app/features/classes/presentation/controllers/class_import_controller.h"
#include "app/features/classes/presentation/untis_class_import_runner.h"
#include "app/features/classes/presentation/dialogs/add_or_edit_class_dialog.h"
#include "app/features/classes/presentation/dialogs/class_context_menu_dialog.h"
#include "app/features/classes/presentation/promotion_flow.h"
#include "app/features/classes/providers.h"
#include "app/shared/active_school_year/active_school_year.h"
#include "app/shared/widgets/custom_error_model.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

ClassOverviewModel::ClassOverviewModel(QObject* parent)
    : ViewModel(parent)
{
    watch(classesProvider, [this](const AsyncValue<QList<SchoolClassUIModel>>& classes) {
        m_classes = classes;
        refresh();
    });
    watch(activeYearClassUiModelsProvider, [this](const QList<SchoolClassUIModel>& classes) {
        // openClass() and openMenu() index into m_shown, and the cards are filled from it too, so
        // a card's index and its class agree only while both keep this order.
        m_shown = sortedByName(classes);
        refresh();
    });
    watch(activeYearProvider, [this](const QString& year) {
        if (year != m_viewedYear) {
            m_viewedYear = year;
            Q_EMIT viewedYearChanged();
            Q_EMIT yearStartChanged();
            Q_EMIT stateChanged();
        }
        // Called even when the year is unchanged, because followUnlinked() itself returns early
        // when neither the container nor the counted year has moved.
        followUnlinked();
    });
    watch(availableSchoolYearsProvider, [this](const QStringList& years) {
        if (years != m_years) {
            m_years = years;
            Q_EMIT yearsChanged();
        }
    });
    watch(schoolYearConfigProvider, [this](const SchoolYearConfigSet& configs) {
        m_configs = configs;
        Q_EMIT yearStartChanged();
        followUnlinked();
    });
    watch(todayProvider, [this](const CalendarDay& today) {
        m_today = today;
        Q_EMIT yearStartChanged();
        followUnlinked();
    });
    watch(untisFetchSiteProvider, [this](const std::shared_ptr<UntisFetchSite>& site) {
        m_fetchesOnDevice = site != nullptr && site->fetchesOnDevice();
        Q_EMIT importChanged();
        Q_EMIT unlinkedChanged();
    });
    watch(classImportControllerProvider, [this](const ClassImportState& state) {
        if (state.running != m_importRunning) {
            m_importRunning = state.running;
            Q_EMIT importChanged();
        }
    });
}

void ClassOverviewModel::refresh()
{
    m_cards.setClasses(m_shown);
    // The error and the switcher follow the classes' value as well as the state.
    Q_EMIT stateChanged();
    Q_EMIT yearStartChanged();
}

ClassOverviewModel::State ClassOverviewModel::state() const
{
    // The order of the checks decides: a settled error wins over everything, even over cards still
    // held, whereas an error that is being reloaded falls through to the value or to Loading.
    if (m_classes.hasError() && !m_classes.isLoading()) {
        return State::Failed;
    }
    if (!m_classes.hasValue()) {
        return State::Loading;
    }
    if (!m_shown.isEmpty()) {
        return State::Data;
    }
    // The viewed year's list follows the classes a moment later: until it has caught up, an empty
    // list is no empty year, and the empty state must not flash up at sign-in.
    if (m_viewedYear.isEmpty()) {
        return State::Loading;
    }
    // With 24/25 viewed and a 24/25 class in m_classes but m_shown still empty, the answer is
    // Loading; without such a class it is Empty.
    for (const SchoolClassUIModel& schoolClass : *m_classes.valueOrNull()) {
        if (schoolClass.schoolYear() == m_viewedYear) {
            return State::Loading;
        }
    }
    return State::Empty;
}

QVariant ClassOverviewModel::error() const
{
    // Unlike state(), this does not look at isLoading(), so the error stays readable while a retry
    // is under way.
    if (!m_classes.hasError()) {
        return {};
    }
    return QVariant::fromValue(ShownError{m_classes.error(), m_classes.stackTrace()});
}

QString ClassOverviewModel::currentYear() const
{
    if (!m_configs || !m_today) {
        return QString();
    }
    // A day for which labelOf() throws gives an empty label, the same answer as before the
    // configuration and the day have arrived.
    try {
        return m_configs->labelOf(*m_today);
    } catch (...) {
        return QString();
    }
}

QList<SchoolClassEntity> ClassOverviewModel::previousClasses() const
{
    QList<SchoolClassEntity> previous;
    const std::optional<QString> label = previousYearLabel(m_viewedYear);
    const QList<SchoolClassUIModel>* all = m_classes.valueOrNull();
    if (!label || all == nullptr) {
        return previous;
    }
    for (const SchoolClassUIModel& schoolClass : *all) {
        if (schoolClass.schoolYear() == *label) {
            previous.append(schoolClass.entity);
        }
    }
    return previous;
}

bool ClassOverviewModel::showYearStartCard() const
{
    // With 25/26 viewed and current, one class from 24/25 is enough for the card; in any other
    // viewed year it stays hidden.
    return m_viewedYear == currentYear() && !previousClasses().isEmpty();
}

QString ClassOverviewModel::yearStartTitle() const
{
    return QStringLiteral("Klassen aus ") + previousYearLabel(m_viewedYear).value_or(QString())
           + QStringLiteral(" übernehmen");
}

QString ClassOverviewModel::yearStartLine() const
{
    return classCountText(previousClasses().size(), QStringLiteral(" mit Namensliste, Einstellungen und Sitzplan"));
}

void ClassOverviewModel::setWindowWidth(qreal width)
{
    // Without this check a width written back unchanged would signal again and re-evaluate the
    // bindings on windowWidth and compact.
    if (qFuzzyCompare(width, m_windowWidth)) {
        return;
    }
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

QString ClassOverviewModel::calendarGlyph() const
{
    return iconText(materialIcon<"calendar_today">());
}

QString ClassOverviewModel::addGlyph() const
{
    return iconText(materialIcon<"add">());
}

QString ClassOverviewModel::upgradeGlyph() const
{
    return iconText(materialIcon<"upgrade">());
}

void ClassOverviewModel::openClass(int index)
{
    const RoutePage* page = RoutePage::of(this);
    // The index comes from QML and may be older than the current list, so it is checked against
    // m_shown before use.
    if (index < 0 || index >= m_shown.size() || page == nullptr || page->router() == nullptr) {
        return;
    }
    detach(AppNav::classDetails(*page->router(), m_shown[index].entity), LogArea::ui, QStringLiteral("Klasse öffnen"));
}

void ClassOverviewModel::openMenu(int index)
{
    if (index < 0 || index >= m_shown.size() || container() == nullptr) {
        return;
    }
    showClassContextMenu(this, *container(), m_shown[index]);
}

void ClassOverviewModel::addClass()
{
    if (container() == nullptr) {
        return;
    }
    detach(AddOrEditClassDialog::show(this, *container()), LogArea::ui, QStringLiteral("Klasse anlegen"));
}

void ClassOverviewModel::promotePrevious()
{
    if (container() == nullptr) {
        return;
    }
    detach(startPromotion(this, *container(), previousClasses(), m_viewedYear), LogArea::ui,
           QStringLiteral("Klassen übernehmen"));
}

void ClassOverviewModel::switchYear(const QString& label)
{
    if (container() == nullptr || label == m_viewedYear) {
        return;
    }
    detach(switchActiveSchoolYear(this, *container(), label, YearChoiceReason::user), LogArea::schoolYear,
           QStringLiteral("Schuljahr wechseln"));
}

UnlinkedCoursesCardLook ClassOverviewModel::unlinkedLook() const
{
    return unlinkedCoursesCardLook(m_fetchesOnDevice, !m_unlinkedYear.isEmpty(), m_unlinkedCount);
}

void ClassOverviewModel::followUnlinked()
{
    Container* session = container();
    const QString current = currentYear();
    // An empty year means that nothing is counted, which is the case when the current year is
    // unknown or another year is viewed.
    const QString year = !current.isEmpty() && m_viewedYear == current ? current : QString();
    if (session == m_unlinkedContainer && year == m_unlinkedYear) {
        return;
    }
    m_unlinkedContainer = session;
    m_unlinkedYear = year;
    m_unlinkedWatch = Subscription();
    // The count restarts at zero so that the former year's number is not shown under the new one.
    m_unlinkedCount = 0;
    if (session != nullptr && !session->isDisposed() && !year.isEmpty()) {
        // The last known count stays while it is counted again; a failure counts as none.
        m_unlinkedWatch = session->listen(
            unlinkedUntisCourseCountProvider(year),
            [this](const AsyncValue<int>*, const AsyncValue<int>& count) {
                const int* value = count.valueOrNull();
                // A reload that still holds 3 keeps 3, a settled error gives 0, and a first load
                // without a value gives 0.
                const int next = count.hasError() && !count.isLoading() ? 0 : (value != nullptr ? *value : 0);
                if (next != m_unlinkedCount) {
                    m_unlinkedCount = next;
                    Q_EMIT unlinkedChanged();
                }
            },
            {}, true);
    }
    // Emitted even if the count stayed 0, because unlinkedLook() also depends on whether
    // m_unlinkedYear is empty.
    Q_EMIT unlinkedChanged();
}

QString ClassOverviewModel::importGlyph() const
{
    return iconText(materialIcon<"cloud_download">());
}

QString ClassOverviewModel::linkGlyph() const
{
    return iconText(materialIcon<"link">());
}

QString ClassOverviewModel::linkOffGlyph() const
{
    return iconText(materialIcon<"link_off">());
}

void ClassOverviewModel::importFromUntis()
{
    if (container() == nullptr || m_importRunning) {
        return;
    }
    // The year is read from the provider at the time of the click, not taken from m_viewedYear.
    detach(runUntisClassImport(this, *container(), container()->read(activeYearProvider), UntisImportOrigin::button),
           LogArea::ui, QStringLiteral("Klassen aus WebUntis"));
}

void ClassOverviewModel::retry()
{
    if (container() != nullptr) {
        // Nothing is fetched by hand here: the constructor's watch on classesProvider passes the
        // new loading state and result on to refresh().
        container()->invalidate(classesProvider);
    }
}

}  // namespace sorvantik
