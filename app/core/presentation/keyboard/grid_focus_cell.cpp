/*
 * Ties one grid item to the nearest GridFocusScope above it and keeps its Tab stop, focus and ring
 * in step with that scope. `attach` joins or leaves the scope whenever completion, visibility,
 * parent or pooling changes. The scope then calls `refresh`, which compares its current cell with
 * this key and, if a move is pending, schedules a reveal after the frame. The reveal takes the
 * focus, scrolls the surrounding flickables and clears the move. Focus gained in any other way is
 * reported back through `noteFocused`.
 */
#include "app/core/presentation/keyboard/grid_focus_cell.h"

#include "app/core/presentation/keyboard/focus_highlight.h"
#include "app/core/presentation/keyboard/grid_focus_scope.h"
#include "app/core/router/frame_scheduler.h"

#include <QKeyEvent>

namespace sorvantik {

namespace {

GridFocusScope* nearestScope(const QQuickItem* item)
{
    // The search starts at the parent and stops at the first hit, so with nested grids the
    // innermost scope wins.
    for (QQuickItem* at = item->parentItem(); at != nullptr; at = at->parentItem()) {
        if (auto* scope = qobject_cast<GridFocusScope*>(at)) {
            return scope;
        }
    }
    return nullptr;
}

bool movesTowardsEnd(GridMove move)
{
    return move == GridMove::right || move == GridMove::down || move == GridMove::rowEnd;
}

// The shift that brings [start, end) into [0, extent): towards the end first for moves to the
// right or down, towards the start first otherwise.
qreal shiftInto(qreal start, qreal end, qreal extent, bool endFirst)
{
    // With an extent of 100, a cell from 90 to 130 shifts by 30. One from -10 to 120 does not fit:
    // end first gives 20 and shows its end, start first gives -10 and shows its start.
    const qreal pastEnd = end > extent ? end - extent : 0;
    const qreal beforeStart = start < 0 ? start : 0;
    if (endFirst) {
        return pastEnd != 0 ? pastEnd : beforeStart;
    }
    return beforeStart != 0 ? beforeStart : pastEnd;
}

}  // namespace

GridFocusCell::GridFocusCell(QQuickItem* parent)
    : QQuickItem(parent)
{
    setActiveFocusOnTab(false);
}

GridFocusCell::~GridFocusCell()
{
    // The focus is handed over first, while the cell still knows its scope.
    if (hasActiveFocus()) {
        handFocusToScope();
    }
    if (m_scope && m_registered) {
        m_scope->unregisterCell(this, m_key);
    }
}

void GridFocusCell::setRowKey(const QVariant& row)
{
    // QVariant compares numbers across types, so int 1 equals double 1.0; the type check lets such
    // a change through as a new key.
    if (m_key.row == row && m_key.row.typeId() == row.typeId()) {
        return;
    }
    setKey({row, m_key.col});
    Q_EMIT rowKeyChanged();
}

void GridFocusCell::setColKey(const QVariant& col)
{
    if (m_key.col == col && m_key.col.typeId() == col.typeId()) {
        return;
    }
    setKey({m_key.row, col});
    Q_EMIT colKeyChanged();
}

void GridFocusCell::setKey(const GridCellKey& key)
{
    // The scope files cells by key, so the old key is needed to take this cell out of its former
    // entry.
    const GridCellKey before = std::exchange(m_key, key);
    if (m_scope && m_registered) {
        m_scope->unregisterCell(this, before);
        m_scope->registerCell(this, m_key);
    }
    if (m_scope && hasActiveFocus()) {
        // A view that reuses this item for another cell keeps the focus on the new coordinate.
        m_scope->noteFocused(m_key);
    }
    refresh();
}

void GridFocusCell::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    m_highlight = FocusHighlight::of(this);
    if (m_highlight) {
        connect(m_highlight, &FocusHighlight::modeChanged, this, &GridFocusCell::updateRing);
    }
    followViewPool();
    attach();
}

// A view that reuses its delegates (TableView, ListView) parks a cell it lets go of in a pool
// without hiding it; its attached object tells when, and the cell counts as gone until reused.
void GridFocusCell::followViewPool()
{
    // The signals are looked up by name on the child objects, which avoids depending on the views'
    // attached types. A child counts only if it has both signals.
    for (QObject* child : children()) {
        const QMetaObject* meta = child->metaObject();
        const int pooled = meta->indexOfSignal("pooled()");
        const int reused = meta->indexOfSignal("reused()");
        if (pooled >= 0 && reused >= 0) {
            connect(child, meta->method(pooled), this, metaObject()->method(metaObject()->indexOfSlot("onPooled()")));
            connect(child, meta->method(reused), this, metaObject()->method(metaObject()->indexOfSlot("onReused()")));
        }
    }
}

void GridFocusCell::onPooled()
{
    m_pooled = true;
    attach();
}

void GridFocusCell::onReused()
{
    m_pooled = false;
    attach();
}

void GridFocusCell::attach()
{
    // A cell that is incomplete, hidden or pooled looks for no scope, which makes the code below
    // unregister it.
    GridFocusScope* found = m_complete && isVisible() && !m_pooled ? nearestScope(this) : nullptr;
    if (found == m_scope && m_registered == (found != nullptr)) {
        return;
    }
    if (m_scope && m_registered) {
        m_scope->unregisterCell(this, m_key);
    }
    const bool scopeChanges = found != m_scope;
    m_scope = found;
    m_registered = found != nullptr;
    if (found != nullptr) {
        found->registerCell(this, m_key);
    }
    if (scopeChanges) {
        Q_EMIT scopeChanged();
    }
    refresh();
}

void GridFocusCell::detachScope()
{
    m_scope = nullptr;
    m_registered = false;
}

void GridFocusCell::refresh()
{
    // A scope without a current cell gives an empty optional, which equals no key.
    const bool current = m_scope && m_registered && m_scope->current() == m_key;
    // The grid has exactly one Tab stop: the current cell. Qt keeps the focused item a Tab stop;
    // it stops being one when the focus leaves it.
    if (current || !hasActiveFocus()) {
        setActiveFocusOnTab(current);
    }
    if (current != m_isCurrent) {
        m_isCurrent = current;
        Q_EMIT isCurrentChanged();
    }
    // The flag keeps repeated refreshes within one frame from queuing a second reveal.
    if (current && m_scope->pendingMove() && !m_revealScheduled) {
        scheduleReveal();
    }
}

void GridFocusCell::scheduleReveal()
{
    IFrameScheduler* frames = m_scope->frames();
    if (frames == nullptr) {
        return;
    }
    m_revealScheduled = true;
    frames->afterFrame(this, [this] {
        // The state is checked again because the cell may have been hidden, rekeyed or passed over
        // since the frame was requested.
        m_revealScheduled = false;
        if (!m_scope || !m_registered || !isVisible() || m_scope->current() != m_key) {
            return;
        }
        // Read before taking the focus: `forceActiveFocus` leads to `noteFocused`, which clears
        // the pending move and with it the scroll direction.
        const std::optional<GridMove> move = m_scope->pendingMove();
        if (!hasActiveFocus()) {
            forceActiveFocus(Qt::OtherFocusReason);
        }
        reveal(move.value_or(GridMove::rowStart));
        // Still needed when the cell already had the focus, as after a right move in the last
        // column that lands on the same cell: no focus change then clears the move.
        if (m_scope) {
            m_scope->clearPending();
        }
    });
}

// Scrolls every flickable around the cell just enough to show it, at once.
void GridFocusCell::reveal(GridMove move)
{
    const bool endFirst = movesTowardsEnd(move);
    for (QQuickItem* at = parentItem(); at != nullptr && at != m_scope; at = at->parentItem()) {
        if (!at->inherits("QQuickFlickable")) {
            continue;
        }
        // Mapped anew for each flickable, so an outer one accounts for the shift an inner one just
        // made. In a flickable 300 wide, a cell shown from 280 to 360 adds 60 to `contentX`.
        const QRectF shown = mapRectToItem(at, boundingRect());
        const qreal dx = shiftInto(shown.left(), shown.right(), at->width(), endFirst);
        const qreal dy = shiftInto(shown.top(), shown.bottom(), at->height(), endFirst);
        if (dx != 0) {
            at->setProperty("contentX", at->property("contentX").toReal() + dx);
        }
        if (dy != 0) {
            at->setProperty("contentY", at->property("contentY").toReal() + dy);
        }
    }
}

void GridFocusCell::activate()
{
    // Told directly as well, since a cell that already has the focus gets no focus change to
    // report.
    if (m_scope) {
        m_scope->noteFocused(m_key);
    }
    forceActiveFocus(Qt::MouseFocusReason);
}

void GridFocusCell::handFocusToScope()
{
    if (!m_scope) {
        return;
    }
    // The grid keeps the keyboard: the next move still works from the scope.
    setFocus(false);
    // With the cell's own focus flag cleared, the scope takes the active focus itself instead of
    // passing it back down to this cell.
    m_scope->forceActiveFocus(Qt::OtherFocusReason);
}

void GridFocusCell::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    switch (change) {
    case ItemParentHasChanged:
        attach();
        break;
    case ItemVisibleHasChanged:
        // This has to come before `attach`, which drops the scope of a hidden cell and would leave
        // nowhere to hand the focus.
        if (!value.boolValue && hasActiveFocus()) {
            handFocusToScope();
        }
        attach();
        break;
    case ItemActiveFocusHasChanged:
        updateRing();
        if (value.boolValue && m_scope) {
            m_scope->noteFocused(m_key);
        } else if (!value.boolValue && !m_isCurrent) {
            // Catches up on what `refresh` put off: a cell that stopped being current while
            // focused remained a Tab stop until now.
            setActiveFocusOnTab(false);
        }
        break;
    default:
        break;
    }
}

void GridFocusCell::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool activationKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    // Enter on the number pad carries the keypad modifier; masking it out lets that key count as
    // unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // With no handler connected, the key is left to the base class and can reach the items above.
    if (activationKey && modifiers == Qt::NoModifier
        && isSignalConnected(QMetaMethod::fromSignal(&GridFocusCell::keyActivated))) {
        event->accept();
        Q_EMIT keyActivated();
        return;
    }
    QQuickItem::keyPressEvent(event);
}

void GridFocusCell::updateRing()
{
    const bool visible = m_highlight && m_highlight->keyboardFocusVisible(this);
    if (visible != m_showRing) {
        m_showRing = visible;
        Q_EMIT showRingChanged();
    }
}

}  // namespace sorvantik
