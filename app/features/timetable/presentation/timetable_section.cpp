/*
 * Backs the settings row of the time grid: it follows the open session's container, listens to
 * that session's stored grid and keeps the last units read. The row is active and open() works
 * only once units have arrived; a change of session empties them first.
 */
#include "app/features/timetable/presentation/timetable_section.h"

#include "app/core/presentation/presentation_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/features/timetable/presentation/timegrid_editor_content.h"
#include "app/features/timetable/presentation/timegrid_texts.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "packages/class_register/classes/setting_key.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

TimetableSection::TimetableSection(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>& session) { followSession(session); });
}

QString TimetableSection::subtitle() const
{
    if (!m_units) {
        return {};
    }
    // Two layers of absence: an empty m_units means not read yet and gave no subtitle above, while
    // a grid that was read but holds no list is summed up as an empty one.
    return timegridTileSummary(*m_units ? **m_units : std::vector<TimegridUnitEntity>());
}

void TimetableSection::followSession(const std::shared_ptr<Container>& session)
{
    if (session == m_session) {
        return;
    }
    m_session = session;
    m_gridWatch = Subscription();
    // Cleared before the session is checked, so the row goes inactive without a session and does
    // not keep showing the former one's grid.
    setUnits(std::nullopt);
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
}

void TimetableSection::setUnits(std::optional<TimegridUnitList> units)
{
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
    const bool owned = m_session->read(settingsSnapshotProvider).read(SettingKeys::timegridOwned);
    detach(showTimegridEditor(this, *m_session, *m_units, origin(), owned), LogArea::ui,
           QStringLiteral("Stundenraster"));
}

}  // namespace sorvantik
