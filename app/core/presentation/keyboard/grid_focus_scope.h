#pragma once

#include "app/core/presentation/keyboard/grid_geometry_object.h"
#include "app/core/presentation/keyboard/shortcut_bindings.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class GridFocusCell;
class IFrameScheduler;

// Makes a grid one stop of the Tab order: it owns the current cell (kept while that cell is not
// built), the move still to be revealed, and the grid's keys. Cells are GridFocusCell items below
// it; a move notifies only the cell it leaves and the one it reaches. Scrolling is the user's:
// `ensureRowVisible` and `ensureColumnVisible` name the target of every move. While the current
// cell is not built, an invisible anchor in the top left corner is the Tab stop.
class GridFocusScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvantik::GridGeometryObject* geometry READ geometry WRITE setGeometry NOTIFY geometryChanged)
    Q_PROPERTY(QVariant entryCell READ entryCellValue WRITE setEntryCellValue NOTIFY entryCellChanged)
    Q_PROPERTY(QVariant current READ currentValue NOTIFY currentChanged)
    Q_PROPERTY(bool currentBuilt READ currentBuilt NOTIFY currentBuiltChanged)
    Q_PROPERTY(QQuickItem* anchor READ anchor CONSTANT)

public:
    explicit GridFocusScope(QQuickItem* parent = nullptr);
    ~GridFocusScope() override;

    GridGeometryObject* geometry() const { return m_geometry; }
    void setGeometry(GridGeometryObject* geometry);
    std::optional<GridCellKey> entryCell() const { return m_entryCell; }
    void setEntryCell(const std::optional<GridCellKey>& cell);
    QVariant entryCellValue() const { return gridCellToVariant(m_entryCell); }
    void setEntryCellValue(const QVariant& value) { setEntryCell(gridCellFromVariant(value)); }

    // The focused (or last moved-to) cell while the geometry has it and it activates; otherwise
    // the entry cell.
    std::optional<GridCellKey> current() const;
    QVariant currentValue() const { return gridCellToVariant(current()); }
    std::optional<GridMove> pendingMove() const { return m_pending; }
    bool currentBuilt() const { return m_currentBuilt; }
    QQuickItem* anchor() const { return m_anchor; }

    // The current cell of the nearest scope around the item, none outside a scope.
    static std::optional<GridCellKey> currentOf(const QQuickItem* item);
    // The "Raster" keys, built once.
    static const ShortcutBindings& bindings();

    // From the cells.
    void noteFocused(const GridCellKey& cell);
    void clearPending();
    void registerCell(GridFocusCell* cell, const GridCellKey& key);
    void unregisterCell(GridFocusCell* cell, const GridCellKey& key);
    IFrameScheduler* frames();

Q_SIGNALS:
    void geometryChanged();
    void entryCellChanged();
    void currentChanged();
    void currentBuiltChanged();
    void ensureRowVisible(const QVariant& row);
    void ensureColumnVisible(const QVariant& col);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The focus given to the grid as a whole or to an item of it that is no stop of its own (a page
    // shown again hands it to the view that held the cell) goes on to the current cell where it is
    // built, so its ring shows and the keys start from it.
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void onMove(GridMove move);
    void moveTo(const GridCellKey& cell, GridMove move);
    void onAnchorFocus(bool focused);
    // Tells the cells whose coordinate is the old or the new current cell, when current or the
    // pending move changed.
    void publish();
    void notifyCellsAt(const GridCellKey& key);
    void settleBuiltAfterFrame();
    void updateAnchor();
    void passFocusToCurrent();

    QPointer<GridGeometryObject> m_geometry;
    std::optional<GridCellKey> m_entryCell;
    std::optional<GridCellKey> m_focused;
    std::optional<GridMove> m_pending;
    std::optional<GridCellKey> m_publishedCurrent;
    std::optional<GridMove> m_publishedMove;
    bool m_currentBuilt = false;
    bool m_settleScheduled = false;
    QQuickItem* m_anchor = nullptr;
    QHash<GridCellKey, QList<GridFocusCell*>> m_cells;
    std::shared_ptr<IFrameScheduler> m_frames;
};

}  // namespace sorvantik
