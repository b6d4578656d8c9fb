#include "app/features/classes/presentation/screens/class_overview_screen.h"

#include "app/core/router/app_nav.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/features/classes/presentation/class_screen_rules.h"
#include "app/features/classes/presentation/dialogs/add_or_edit_class_dialog.h"
#include "app/features/classes/presentation/dialogs/class_context_menu_dialog.h"
#include "app/features/classes/presentation/promotion_flow.h"
#include "app/features/classes/providers.h"
#include "app/shared/active_school_year/active_school_year.h"
#include "app/shared/widgets/custom_error_model.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QVariantMap>

namespace sorvantik {

ClassOverviewModel::ClassOverviewModel(QObject* parent)
    : ViewModel(parent)
{
    watch(classesProvider, [this](const AsyncValue<QList<SchoolClassUIModel>>& classes) {
        m_classes = classes;
        Q_EMIT changed();
    });
    watch(activeYearClassUiModelsProvider, [this](const QList<SchoolClassUIModel>& classes) {
        m_shown = sortedByName(classes);
        Q_EMIT changed();
    });
    watch(activeYearProvider, [this](const QString& year) {
        m_viewedYear = year;
        Q_EMIT changed();
    });
    watch(availableSchoolYearsProvider, [this](const QStringList& years) {
        m_years = years;
        Q_EMIT changed();
    });
    watch(schoolYearConfigProvider, [this](const SchoolYearConfigSet& configs) {
        m_configs = configs;
        Q_EMIT changed();
    });
    watch(todayProvider, [this](const CalendarDay& today) {
        m_today = today;
        Q_EMIT changed();
    });
}

QString ClassOverviewModel::state() const
{
    if (m_classes.hasError() && !m_classes.isLoading()) {
        return QStringLiteral("error");
    }
    if (!m_classes.hasValue()) {
        return QStringLiteral("loading");
    }
    return m_shown.isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
}

QVariant ClassOverviewModel::error() const
{
    if (!m_classes.hasError()) {
        return {};
    }
    return QVariant::fromValue(ShownError{m_classes.error(), m_classes.stackTrace()});
}

QVariantList ClassOverviewModel::cards() const
{
    QVariantList cards;
    for (const SchoolClassUIModel& schoolClass : m_shown) {
        cards.append(QVariantMap{
            {QStringLiteral("name"), schoolClass.name},
            {QStringLiteral("subject"), schoolClass.subject},
            {QStringLiteral("hue"), schoolClass.color() ? QVariant(*schoolClass.color()) : QVariant()},
            {QStringLiteral("badge"), QStringLiteral("Schuljahr: ") + schoolClass.schoolYear()},
            {QStringLiteral("shortBadge"), schoolClass.schoolYear()},
        });
    }
    return cards;
}

QString ClassOverviewModel::currentYear() const
{
    if (!m_configs || !m_today) {
        return QString();
    }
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
    if (qFuzzyCompare(width, m_windowWidth)) {
        return;
    }
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

QVariantMap ClassOverviewModel::texts() const
{
    return {
        {QStringLiteral("title"), QStringLiteral("Meine Klassen")},
        {QStringLiteral("switchYear"), QStringLiteral("Schuljahr wechseln")},
        {QStringLiteral("calendarGlyph"), iconText(materialIcon("calendar_today"))},
        {QStringLiteral("checkGlyph"), iconText(materialIcon("check"))},
        {QStringLiteral("addGlyph"), iconText(materialIcon("add"))},
        {QStringLiteral("upgradeGlyph"), iconText(materialIcon("upgrade"))},
        {QStringLiteral("addClass"), QStringLiteral("Klasse hinzufügen")},
        {QStringLiteral("firstClass"), QStringLiteral("Erste Klasse anlegen")},
        {QStringLiteral("createTitle"), QStringLiteral("Neue Klasse anlegen")},
        {QStringLiteral("createLine"), QStringLiteral("Leer, mit eigener Namensliste")},
    };
}

void ClassOverviewModel::openClass(int index)
{
    const RoutePage* page = RoutePage::of(this);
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

void ClassOverviewModel::retry()
{
    if (container() != nullptr) {
        container()->invalidate(classesProvider);
    }
}

}  // namespace sorvantik
