/*
 * Mirrors the grid and the import state of the open session into the properties of one settings
 * row. A session change arrives in followSession(), which clears both values and then listens to
 * the new session; setUnits() and setImport() store what arrives and signal only real changes.
 * open() hands the current values to the editor, along with an origin that can start a fetch.
 */
#include "app/features/timetable/presentation/timegrid_editor/timetable_section.h"

#include "app/core/presentation/presentation_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/features/timetable/presentation/timegrid_editor/timegrid_editor_content.h"
#include "app/features/timetable/presentation/timegrid_editor/timegrid_texts.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "packages/class_register/classes/setting_key.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

TimetableSection::TimetableSection(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>& session) { followSession(session); });
}

namespace {

bool connected(UntisImport state)
{
    // A disrupted import still counts as connected, so the fetch stays on offer and the info text
    // does not change with a disturbance.
    return state == UntisImport::live || state == UntisImport::disrupted;
}

// The editor holds the fetch only weakly to the session: a signed-out session is not kept alive.
QCoro::Task<TimegridFetchOutcome> fetchFromUntis(std::weak_ptr<Container> weak)
{
    // The strong reference lives in the coroutine's frame, so the session object stays alive until
    // the awaited fetch is done. A session already gone or disposed yields a declined outcome with
    // a text.
    const std::shared_ptr<Container> session = weak.lock();
    if (session == nullptr || session->isDisposed()) {
        co_return TimegridFetchDeclined{QStringLiteral("Der Abruf ist derzeit nicht möglich.")};
    }
    const UntisTimegridFetch fetch = co_await fetchUntisTimegrid(*session);
    if (const auto* fetched = std::get_if<UntisTimegridFetched>(&fetch)) {
        co_return TimegridFetched{fetched->units, fetched->summary};
    }
    co_return TimegridFetchDeclined{std::get<UntisTimegridDeclined>(fetch).reason};
}

}  // namespace

QString TimetableSection::info() const
{
    return connected(m_import) ? QStringLiteral("Aus WebUntis – Ändern übernimmt die Zeiten")
                               : QStringLiteral("Beginn und Ende der Stunden festlegen");
}

TimegridOrigin TimetableSection::origin() const
{
    if (!connected(m_import) || m_session == nullptr) {
        return TimegridOwn{};
    }
    // The callback captures this weak pointer and not the section, so it neither prolongs the
    // session nor depends on this object.
    const std::weak_ptr<Container> session = m_session;
    return TimegridFetchable{[session] { return fetchFromUntis(session); }};
}

QString TimetableSection::subtitle() const
{
    if (!m_units) {
        return {};
    }
    // There are two levels of absence: an empty m_units means not read yet and gives no subtitle,
    // while a null list inside it counts as no units and gives the default grid's line.
    return timegridTileSummary(*m_units ? **m_units : std::vector<TimegridUnitEntity>());
}

void TimetableSection::followSession(const std::shared_ptr<Container>& session)
{
    // The same session again must not clear the values already shown.
    if (session == m_session) {
        return;
    }
    m_session = session;
    // The old watches are replaced before the values are cleared, so that the former session
    // cannot fill them again.
    m_gridWatch = Subscription();
    m_importWatch = Subscription();
    setUnits(std::nullopt);
    setImport(UntisImport::none);
    // A disposed session stays stored in m_session, which is why open() checks for it again.
    if (session == nullptr || session->isDisposed()) {
        return;
    }
    m_gridWatch = session->listen(
        timegridProvider,
        [this](const AsyncValue<TimegridUnitList>*, const AsyncValue<TimegridUnitList>& grid) {
            // A reload keeps the grid shown; a grid never read leaves the row inactive.
            if (const TimegridUnitList* units = grid.valueOrNull()) {
                setUnits(*units);
            }
        },
        {}, true);
    m_importWatch = session->listen(
        untisImportOrNoneProvider, [this](const UntisImport*, const UntisImport& state) { setImport(state); }, {},
        true);
}

void TimetableSection::setImport(UntisImport state)
{
    if (state == m_import) {
        return;
    }
    m_import = state;
    Q_EMIT importChanged();
}

void TimetableSection::setUnits(std::optional<TimegridUnitList> units)
{
    // The same means both empty, or both set and equal. The order of the conditions ensures that
    // m_units is dereferenced only when it holds a value.
    const bool same = units.has_value() == m_units.has_value() && (!units || *units == *m_units);
    if (same) {
        return;
    }
    m_units = std::move(units);
    Q_EMIT gridChanged();
}

void TimetableSection::open()
{
    if (!m_units || m_session == nullptr || m_session->isDisposed()) {
        return;
    }
    // Read at the moment of opening, so the editor gets the setting as it stands then.
    const bool owned = m_session->read(settingsSnapshotProvider).read(SettingKeys::timegridOwned);
    // The editor's task runs on by itself; open() returns without waiting for it to finish.
    detach(showTimegridEditor(this, *m_session, *m_units, origin(), owned), LogArea::ui,
           QStringLiteral("Stundenraster"));
}

}  // namespace sorvantik
