/*
 * Offers QML the compact seating grid as a list model of slots and a view model with the grid's
 * shape and measurements. QML writes the class id, the available size and the text scale and reads
 * the rest. What follows from the plan is announced by gridChanged, what follows from measuring by
 * layoutChanged; a rebuild emits both in that order, a mere size change only the second.
 */
#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/utils/keyed_list_model.h"
#include "app/features/students/presentation/seating/grid/seat_cell_metrics.h"
#include "app/features/students/presentation/seating/grid/seat_grid_builder.h"
#include "app/features/students/presentation/seating/seat_tile_look.h"
#include "app/features/students/presentation/seating/seating_day_sources.h"
#include "app/features/students/presentation/seating/seating_inputs.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/students/student_ui_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The slots of the compact grid, row by row: a cell of a pupil, or an empty tile.
class SeatGridCells : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    // Starts above Qt::UserRole to stay clear of Qt's own roles.
    enum Role { studentId = Qt::UserRole + 1, occupied, look };
    Q_ENUM(Role)

    struct Cell
    {
        // The pupil's id for a seated pupil, a text made from row and column for an empty tile.
        QString key;
        // None marks an empty tile; QML then gets an empty id and `occupied` as false.
        std::optional<QString> studentId;
        // Left at its defaults for an empty tile.
        SeatTileLook look;
    };

    explicit SeatGridCells(QObject* parent = nullptr);
    // Takes the complete grid each time, not a change to the previous one.
    void setCells(const QList<Cell>& cells);
};

// The seating plan outside the edit mode on a small window: the placed desks snapped into rows
// and columns, each cell tapped like a desk on the canvas.
class SeatingGridViewModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString classId READ classId WRITE setClassId NOTIFY classIdChanged)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    // Infinity (or any value below zero) for an unbounded height.
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY layoutChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY layoutChanged)
    Q_PROPERTY(sorvantik::SeatGridCells* cells READ cells CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY gridChanged)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY gridChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY gridChanged)
    // "top", "bottom", "left", "right", or empty without a placed board.
    Q_PROPERTY(QString boardSide READ boardSide NOTIFY gridChanged)
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY layoutChanged)
    Q_PROPERTY(double cellHeight READ cellHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool dense READ dense NOTIFY layoutChanged)
    Q_PROPERTY(bool fitsWidth READ fitsWidth NOTIFY layoutChanged)
    Q_PROPERTY(double topInset READ topInset NOTIFY layoutChanged)
    Q_PROPERTY(double bottomInset READ bottomInset NOTIFY layoutChanged)
    // The grid's full width, with the board beside it.
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY layoutChanged)
    Q_PROPERTY(double rowsHeight READ rowsHeight NOTIFY layoutChanged)
    Q_PROPERTY(QString boardLabel READ boardLabel CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
    Q_PROPERTY(QString emptyIcon READ emptyIcon CONSTANT)

public:
    explicit SeatingGridViewModel(QObject* parent = nullptr);

    QString classId() const { return m_classId; }
    void setClassId(const QString& classId);
    double availableWidth() const { return m_width; }
    void setAvailableWidth(double width);
    double availableHeight() const { return m_height; }
    void setAvailableHeight(double height);
    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    // The model is a member, so the pointer stays the same for the view model's whole life; only
    // its rows change, which is why the property can be constant.
    SeatGridCells* cells() { return &m_cells; }
    bool empty() const { return m_grid.isEmpty(); }
    int columnCount() const { return m_grid.columnCount; }
    // Qt counts list entries in qsizetype, while the property is an int.
    int rowCount() const { return int(m_grid.rows.size()); }
    QString boardSide() const;
    double cellWidth() const { return m_layout.cellWidth; }
    double cellHeight() const { return m_layout.cellHeight; }
    bool dense() const { return m_layout.density == SeatCellDensity::dense; }
    bool fitsWidth() const { return m_layout.fitsWidth; }
    // The insets come from the measured cell parts and not from the layout. They change in
    // rebuild() and are still announced by layoutChanged, because rebuild() ends in relayout().
    double topInset() const { return m_anatomy.topInset; }
    double bottomInset() const { return m_anatomy.bottomInset; }
    double contentWidth() const;
    double rowsHeight() const;
    QString boardLabel() const { return QStringLiteral("Tafel"); }
    QString emptyTitle() const { return QStringLiteral("Noch keine Plätze vergeben"); }
    QString emptyMessage() const
    {
        return QStringLiteral("Wechsle in den Bearbeiten-Modus, um Lernende zu platzieren.");
    }
    QString emptyIcon() const;

    // The tap on a pupil's cell; `context` is the cell.
    Q_INVOKABLE void tap(const QString& studentId, QObject* context);

Q_SIGNALS:
    void classIdChanged();
    void gridChanged();
    void layoutChanged();

private:
    // Makes grid, cell parts and cells anew from m_inputs and m_sources, then lays out. Does
    // nothing until a plan has arrived.
    void rebuild();
    // Computes m_layout from the last grid and cell parts. It can run before the first rebuild,
    // when QML sets a size early, and then works on their initial values.
    void relayout();

    // Empty until the first setClassId() with a real id, fixed from then on.
    QString m_classId;
    double m_width = 0;
    // Below zero means unbounded. The initial 0 does not: until QML sets a height, the layout is
    // computed for no height at all.
    double m_height = 0;
    double m_textScale = 1;
    SeatGridCells m_cells;
    // The callbacks made by its follow() keep its address and write into it, so it has to stay in
    // place while the watches run.
    SeatingInputs m_inputs;
    // Calls rebuild() on each new value of the day data or the labels.
    SeatingDaySources m_sources;
    SeatGrid m_grid;
    // Kept between rebuilds, so that a new width or height needs no new text measuring.
    SeatCellAnatomy m_anatomy;
    SeatGridLayout m_layout;
};

}  // namespace sorvantik
