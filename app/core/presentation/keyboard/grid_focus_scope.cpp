/*
 * Holds the grid's current cell and pending move and spreads changes to the cells registered under
 * each key. A grid key goes through `onMove` to `moveTo`, which records the target, publishes it
 * and then asks the view to scroll there. The target cell, built already or only after that
 * scroll, sees the pending move, takes the focus and reports back, which ends the move. After each
 * change of the current cell, a check after the frame decides whether the cell or the anchor is
 * the Tab stop.
 */
#include "app/core/presentation/keyboard/grid_focus_scope.h"

#include "app/core/presentation/keyboard/grid_focus_cell.h"
#include "app/core/presentation/keyboard/scope_frames.h"
#include "app/core/presentation/keyboard/shortcut_catalogue.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace sorvantik {

GridFocusScope::GridFocusScope(QQuickItem* parent)
    : QQuickItem(parent)
    , m_anchor(new QQuickItem(this))
{
    setFlag(ItemIsFocusScope);
    setObjectName(QStringLiteral("GridFocusScope"));
    m_anchor->setObjectName(QStringLiteral("GridFocusAnchor"));
    m_anchor->setActiveFocusOnTab(false);
    connect(m_anchor, &QQuickItem::activeFocusChanged, this, &GridFocusScope::onAnchorFocus);
}

GridFocusScope::~GridFocusScope()
{
    // Cells must forget the scope here: their QPointer clears only in the QObject destructor, when
    // the cell table is already gone, and a cell leaving in between would still call into it.
    const auto cells = m_cells;
    m_cells.clear();
    for (const QList<GridFocusCell*>& list : cells) {
        for (GridFocusCell* cell : list) {
            cell->detachScope();
        }
    }
}

const ShortcutBindings& GridFocusScope::bindings()
{
    static const ShortcutBindings table = shortcutGroup(ShortcutGroupId::grid).bindings();
    return table;
}

void GridFocusScope::setGeometry(GridGeometryObject* geometry)
{
    if (m_geometry == geometry) {
        return;
    }
    if (m_geometry) {
        disconnect(m_geometry, nullptr, this, nullptr);
    }
    m_geometry = geometry;
    if (geometry != nullptr) {
        connect(geometry, &GridGeometryObject::changed, this, &GridFocusScope::publish);
        // Queued, so `publish` runs once the geometry is gone and `m_geometry` is null, and the
        // current cell falls back to the entry cell.
        connect(geometry, &QObject::destroyed, this, &GridFocusScope::publish, Qt::QueuedConnection);
    }
    Q_EMIT geometryChanged();
    publish();
}

void GridFocusScope::setEntryCell(const std::optional<GridCellKey>& cell)
{
    if (m_entryCell == cell) {
        return;
    }
    m_entryCell = cell;
    Q_EMIT entryCellChanged();
    publish();
}

std::optional<GridCellKey> GridFocusScope::current() const
{
    // Checked on every call and `m_focused` is not cleared on failure, so a cell that leaves the
    // geometry and returns is current again. The entry cell is returned without this check.
    if (m_focused && m_geometry && m_geometry->contains(*m_focused) && m_geometry->activates(*m_focused)) {
        return m_focused;
    }
    return m_entryCell;
}

std::optional<GridCellKey> GridFocusScope::currentOf(const QQuickItem* item)
{
    for (const QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
        if (const auto* scope = qobject_cast<const GridFocusScope*>(at)) {
            return scope->current();
        }
    }
    return std::nullopt;
}

IFrameScheduler* GridFocusScope::frames()
{
    // Kept once found; while there is none, each call asks again.
    if (!m_frames) {
        m_frames = frameSchedulerOf(this);
    }
    return m_frames.get();
}

void GridFocusScope::keyPressEvent(QKeyEvent* event)
{
    const auto intent = bindings().dispatch(*event);
    const auto* move = intent ? std::get_if<GridMoveIntent>(&*intent) : nullptr;
    // Without a current cell even a grid key stays unaccepted and goes to the base class.
    if (move == nullptr || !current()) {
        QQuickItem::keyPressEvent(event);
        return;
    }
    event->accept();
    onMove(move->move);
}

void GridFocusScope::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemActiveFocusHasChanged && value.boolValue) {
        // Not while the focus is being handed out.
        QMetaObject::invokeMethod(this, &GridFocusScope::passFocusToCurrent, Qt::QueuedConnection);
    }
}

void GridFocusScope::passFocusToCurrent()
{
    // The call was queued, so the focus may have moved on since. It stays where it is if it left
    // the grid, or sits on the anchor, on a cell or on another Tab stop inside the grid.
    QQuickItem* at = window() != nullptr && hasActiveFocus() ? window()->activeFocusItem() : nullptr;
    const std::optional<GridCellKey> now = current();
    if (at == nullptr || !now || at == m_anchor || qobject_cast<GridFocusCell*>(at) != nullptr
        || (at != this && at->activeFocusOnTab())) {
        return;
    }
    // A cell scrolled out of the view is not built: the grid keeps the focus and does not scroll.
    for (GridFocusCell* cell : m_cells.value(*now)) {
        if (cell->isVisible()) {
            cell->forceActiveFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void GridFocusScope::onMove(GridMove move)
{
    const std::optional<GridCellKey> from = current();
    if (!from) {
        return;
    }
    // No target comes back without a geometry or when the starting cell is not on the grid; the
    // move then goes to the entry cell.
    std::optional<GridCellKey> target = m_geometry ? gridMoveTarget(*m_geometry, *from, move) : std::nullopt;
    if (!target) {
        target = m_entryCell;
    }
    if (target) {
        moveTo(*target, move);
    }
}

void GridFocusScope::moveTo(const GridCellKey& cell, GridMove move)
{
    // Both fields are set before publishing, so a refreshed cell sees the target and the move
    // together. The move stays pending afterwards for a cell that the view builds only once the
    // signals below have made it scroll.
    m_focused = cell;
    m_pending = move;
    publish();
    Q_EMIT ensureRowVisible(cell.row);
    Q_EMIT ensureColumnVisible(cell.col);
}

void GridFocusScope::noteFocused(const GridCellKey& cell)
{
    // Any cell gaining the focus ends a pending move, even one meant for another cell.
    if (m_focused != cell || m_pending) {
        m_focused = cell;
        m_pending.reset();
        publish();
    }
}

void GridFocusScope::clearPending()
{
    if (m_pending) {
        m_pending.reset();
        publish();
    }
}

void GridFocusScope::onAnchorFocus(bool focused)
{
    if (!focused) {
        updateAnchor();
        return;
    }
    if (const auto cell = current()) {
        // No scan happens here: the target is the current cell itself, and `rowStart` merely makes
        // the reveal favour the cell's start edge. The move brings the unbuilt cell into view so
        // that it can take over the focus.
        moveTo(*cell, GridMove::rowStart);
    }
}

void GridFocusScope::publish()
{
    const std::optional<GridCellKey> now = current();
    const bool currentMoved = now != m_publishedCurrent;
    if (!currentMoved && m_pending == m_publishedMove) {
        return;
    }
    // The published values are updated before anyone is told, so a nested call compares against
    // the new state. A move from column 2 to 3 refreshes both cells; when the focus arrives and
    // clears the move, only column 3 is refreshed and `currentChanged` stays silent.
    const std::optional<GridCellKey> before = std::exchange(m_publishedCurrent, now);
    m_publishedMove = m_pending;
    if (before && before != now) {
        notifyCellsAt(*before);
    }
    if (now) {
        notifyCellsAt(*now);
    }
    if (currentMoved) {
        settleBuiltAfterFrame();
        updateAnchor();
        Q_EMIT currentChanged();
    }
}

void GridFocusScope::notifyCellsAt(const GridCellKey& key)
{
    const auto found = m_cells.constFind(key);
    if (found == m_cells.cend()) {
        return;
    }
    // A cell may register or leave while it is told.
    const QList<GridFocusCell*> cells = *found;
    for (GridFocusCell* cell : cells) {
        cell->refresh();
    }
}

void GridFocusScope::registerCell(GridFocusCell* cell, const GridCellKey& key)
{
    QList<GridFocusCell*>& cells = m_cells[key];
    // Several cells may share a key, but the same cell is listed once.
    if (!cells.contains(cell)) {
        cells.append(cell);
    }
    if (key == current()) {
        settleBuiltAfterFrame();
    }
}

void GridFocusScope::unregisterCell(GridFocusCell* cell, const GridCellKey& key)
{
    const auto found = m_cells.find(key);
    if (found != m_cells.end()) {
        found->removeAll(cell);
        // Empty lists are removed so that a key in the table means at least one registered cell;
        // the built check relies on this.
        if (found->isEmpty()) {
            m_cells.erase(found);
        }
    }
    if (key == current()) {
        settleBuiltAfterFrame();
    }
}

// Whether the current cell is built is settled after the frame, from the cells registered then,
// so cells coming and going while a view lays itself out change nothing in between.
void GridFocusScope::settleBuiltAfterFrame()
{
    if (m_settleScheduled) {
        return;
    }
    IFrameScheduler* scheduler = frames();
    if (scheduler == nullptr) {
        return;
    }
    m_settleScheduled = true;
    scheduler->afterFrame(this, [this] {
        // Cleared first so that later changes can schedule again. If a cell is replaced by another
        // with the same key within one frame, the key is found here and nothing is signalled.
        m_settleScheduled = false;
        const auto now = current();
        const bool built = now && m_cells.contains(*now);
        if (built != m_currentBuilt) {
            m_currentBuilt = built;
            updateAnchor();
            Q_EMIT currentBuiltChanged();
        }
    });
}

void GridFocusScope::updateAnchor()
{
    // The anchor stands in just while there is a current cell that is not built; with no current
    // cell the grid offers no stop through it.
    const bool tabStop = current().has_value() && !m_currentBuilt;
    // Qt keeps the focused item a Tab stop; the anchor stops being one when it loses the focus.
    if (tabStop || !m_anchor->hasActiveFocus()) {
        m_anchor->setActiveFocusOnTab(tabStop);
    }
}

}  // namespace sorvantik
