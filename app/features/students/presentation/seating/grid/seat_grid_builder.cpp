/*
 * Turns freely placed desks into a table of rows and columns. The y and x coordinates are
 * clustered separately over all placed desks, which gives each pupil a row and a wished column;
 * the rows are then filled from left to right, and collisions are moved aside. Each row keeps the
 * same number of slots throughout, and each placed pupil lands in exactly one of them.
 */
#include "app/features/students/presentation/seating/grid/seat_grid_builder.h"

#include <QHash>

#include <algorithm>

namespace sorvantik {

namespace {

constexpr double rowThreshold = 60;
constexpr double columnThreshold = 72;

struct Entry
{
    QString id;
    XyPos pos;
};

// Cluster index per pupil along one axis: sorted by the coordinate, an entry more than
// `threshold` beyond the running mean of the current cluster opens the next one.
QHash<QString, int> clusterIndex(QList<Entry> entries, double (XyPos::*coordinate)() const, double threshold)
{
    // The running mean relies on ascending values. The stable sort keeps desks with equal
    // coordinates in their incoming order.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return (a.pos.*coordinate)() < (b.pos.*coordinate)(); });
    QHash<QString, int> index;
    int current = -1;
    double sum = 0;
    int count = 0;
    for (const Entry& entry : entries) {
        const double value = (entry.pos.*coordinate)();
        // Compared with the mean, not with the neighbour: for y values 0, 50 and 90 and a
        // threshold of 60, the mean of the first two is 25, so 90 lies 65 beyond it and opens a
        // new row. The test for the first entry comes first, as count is still 0 then.
        if (current < 0 || value - sum / count > threshold) {
            ++current;
            sum = 0;
            count = 0;
        }
        sum += value;
        ++count;
        index.insert(entry.id, current);
    }
    return index;
}

}  // namespace

SeatGrid buildSeatGrid(const ElementPositionMap& elementPositions, const ElementShapeMap& elementShapes,
                       const SeatPositionMap& seatPositions, const SeatingRoom& room)
{
    SeatGrid grid;
    grid.boardSide = SeatingPlanState::boardSideOf(elementPositions, elementShapes, room);
    QList<Entry> entries;
    for (const auto& [id, pos] : seatPositions) {
        if (pos) {
            entries.append(Entry{id, *pos});
        }
    }
    // The board side is already set here, so a plan without placed desks still reports it.
    if (entries.isEmpty()) {
        return grid;
    }
    const QHash<QString, int> rowOf = clusterIndex(entries, &XyPos::y, rowThreshold);
    const QHash<QString, int> columnOf = clusterIndex(entries, &XyPos::x, columnThreshold);
    int rowCount = 0;
    int columnCount = 0;
    for (const Entry& entry : entries) {
        rowCount = std::max(rowCount, rowOf.value(entry.id) + 1);
        columnCount = std::max(columnCount, columnOf.value(entry.id) + 1);
    }
    grid.rows = QList<QList<std::optional<QString>>>(rowCount, QList<std::optional<QString>>(columnCount));

    // Groups in the order of their first entry.
    QList<int> groupOrder;
    QHash<int, QList<Entry>> groups;
    for (const Entry& entry : entries) {
        const int row = rowOf.value(entry.id);
        if (!groups.contains(row)) {
            groupOrder.append(row);
        }
        groups[row].append(entry);
    }
    for (const int row : groupOrder) {
        QList<Entry> group = groups.value(row);
        // The desk further left gets the first claim on a shared column.
        std::stable_sort(group.begin(), group.end(),
                         [](const Entry& a, const Entry& b) { return a.pos.x() < b.pos.x(); });
        for (const Entry& entry : group) {
            QList<std::optional<QString>>& slots = grid.rows[row];
            int slot = columnOf.value(entry.id);
            // Two desks of one row at x 100 and 130 share a column if no other desk splits them;
            // the second takes the next free slot to the right. A desk that belongs in that slot
            // is then pushed on in turn.
            while (slot < slots.size() && slots[slot]) {
                ++slot;
            }
            if (slot >= slots.size()) {
                // Every row grows together, so a slot index means the same column in each and the
                // first row's size serves as the column count.
                for (QList<std::optional<QString>>& each : grid.rows) {
                    each.append(std::nullopt);
                }
                slot = int(grid.rows[row].size()) - 1;
            }
            grid.rows[row][slot] = entry.id;
        }
    }
    grid.columnCount = int(grid.rows.first().size());
    return grid;
}

}  // namespace sorvantik
