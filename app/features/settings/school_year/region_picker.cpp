/*
 * Lets the teacher change the country and region in a dialog. Choosing a country only swaps the
 * list of regions; choosing a region starts a coroutine that checks what the change would affect,
 * asks if that calls for it, writes both codes together and hands the outcome to the dialog. The
 * tick follows the stored selection the model listens to, not the tap. The dialog can close while
 * the coroutine waits, so it holds guarded pointers and tests them before it asks and before it
 * writes.
 */
#include "app/features/settings/school_year/region_picker.h"

#include "app/core/result/dialog_write.h"
#include "app/core/settings/region_queries_provider.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "packages/observability/fire_in_session.h"
#include "packages/settings/region_tables.h"

namespace sorvantik {

namespace {

// A code missing from the table falls back to 0, the first country. Nothing is stored by that, and
// refresh() then ticks no region, as the country shown differs from the stored one.
int indexOfCountry(const QString& country)
{
    const QList<RegionName>& countries = RegionTables::countries();
    for (int i = 0; i < countries.size(); ++i) {
        if (countries[i].code == country) {
            return i;
        }
    }
    return 0;
}

}  // namespace

QCoro::Task<bool> confirmRegionChange(QObject* context, RegionChangeImpact impact)
{
    if (!needsConfirmation(impact)) {
        co_return true;
    }
    const bool confirmed = co_await DialogHelper::showConfirmDialog(
        context, QStringLiteral("Schuljahresgrenze ändert sich"),
        QStringLiteral("Österreichische Schuljahre beginnen im September, deutsche und Schweizer im August. "
                       "Bestehende Einträge mit August-Datum werden nach dem Wechsel dem jeweils anderen "
                       "Schuljahr zugeordnet."),
        QStringLiteral("Land wechseln"));
    co_return confirmed;
}

// The index is looked up from m_stored, so m_stored has to stay declared before m_countryIndex:
// members are initialised in the order of their declaration.
RegionPickerModel::RegionPickerModel(Container& session, QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_stored(session.read(regionSelectionProvider))
    , m_countryIndex(indexOfCountry(m_stored.country))
{
    // Only m_stored is replaced here. m_countryIndex stays where the teacher left it, so a
    // selection stored elsewhere moves the tick but not the drop-down.
    m_watch = session.listen(
        regionSelectionProvider,
        [this](const RegionSelection*, const RegionSelection& selection) {
            m_stored = selection;
            refresh();
        },
        {}, false);
    refresh();
}

QStringList RegionPickerModel::countryNames() const
{
    QStringList names;
    for (const RegionName& country : RegionTables::countries()) {
        names.append(country.name);
    }
    return names;
}

QString RegionPickerModel::shownCountry() const
{
    // value() yields an empty RegionName for an index outside the table, so an empty table gives
    // an empty code instead of a failed access.
    return RegionTables::countries().value(m_countryIndex).code;
}

void RegionPickerModel::refresh()
{
    const QString country = shownCountry();
    // The empty code keeps the regions of another country unticked, even one whose code equals the
    // stored region's.
    m_regions.setRegions(RegionTables::regionsOf(country), country == m_stored.country ? m_stored.region : QString());
}

QString RegionPickerModel::checkGlyph() const
{
    return iconText(materialIcon<"check">());
}

void RegionPickerModel::chooseCountry(int index)
{
    if (index < 0 || index >= RegionTables::countries().size() || index == m_countryIndex) {
        return;
    }
    m_countryIndex = index;
    // Before the signal, so that whoever reacts to countryChanged already finds the new country's
    // regions.
    refresh();
    Q_EMIT countryChanged();
}

void RegionPickerModel::chooseRegion(int index, QQuickItem* view, DialogFrameModel* dialog)
{
    const QString country = shownCountry();
    const QList<RegionName>& regions = RegionTables::regionsOf(country);
    if (index < 0 || index >= regions.size()) {
        return;
    }
    // Country and code go in by value and live in the coroutine's frame, while view and dialog
    // become QPointers that turn null once their object is destroyed.
    detach(changeRegion(country, regions[index].code, view, dialog), LogArea::settings,
           QStringLiteral("Land & Region ändern"));
}

QCoro::Task<void> RegionPickerModel::changeRegion(QString country, QString region, QPointer<QQuickItem> view,
                                                  QPointer<DialogFrameModel> dialog)
{
    // Taken before the first wait: the dialog, and this model with it, may go meanwhile.
    const std::shared_ptr<IRegionQueries> queries = m_session->read(regionQueriesProvider);
    const std::shared_ptr<SettingsCommands> commands = m_session->read(settingsCommandsProvider);
    // A failing check ends the tap here; the caller's detach reports it.
    const RegionChangeImpact impact = co_await queries->checkRegionChange(country);
    if (!dialogStillOpen(dialog) || !view) {
        co_return;
    }
    const bool proceed = co_await confirmRegionChange(view.data(), impact);
    if (!proceed || !dialogStillOpen(dialog)) {
        co_return;
    }
    const WriteOutcome<> outcome = co_await commands->updateRegion(country, region);
    settleDialogWrite(dialog, view.data(), outcome);
}

QCoro::Task<void> showRegionPicker(QObject* context, Container& session)
{
    // Made without a parent: disposeOnClose below ties its life to the dialog.
    auto* model = new RegionPickerModel(session);
    DialogDescription description;
    description.title = QStringLiteral("Land & Region");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/RegionPickerContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/CancelAction.qml"));
    description.model = model;
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(context, std::move(description));
}

}  // namespace sorvantik
