#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace sorvantik {

// The wall of the room that a board faces or a door or window sits on.
enum class WallSide { top, bottom, left, right };

// A rectangle in room units: top-left corner and size.
struct SeatRect
{
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    friend bool operator==(const SeatRect&, const SeatRect&) = default;
};

// Where a wall-mounted element ends up after a drag.
struct WallPlacement
{
    WallSide wall = WallSide::top;
    bool vertical = false;
    double x = 0;
    double y = 0;

    friend bool operator==(const WallPlacement&, const WallPlacement&) = default;
};

// The floor of a seating plan seen from above: origin top-left, x to the right, y downward.
// Only the six presets exist; a class without a code uses "M".
class SeatingRoom
{
public:
    static constexpr double grid = 20;
    static constexpr double deskWidth = 120;
    static constexpr double deskHeight = 100;

    // "S", "L", "SH", "MH", "LH" compared exactly; every other text gives "M".
    static SeatingRoom byPresetCode(const QString& code);
    // The base letter ("S", "M", "L"), followed by "H" for portrait.
    static QString codeFor(bool portrait, const QString& baseLetter);
    // Whether two rectangles overlap by more than 5 units on both axes.
    static bool overlapsRects(const SeatRect& a, const SeatRect& b);
    // Halves away from zero: 30 snaps to 40, -10 to -20.
    static double snap(double value);

    double width() const { return m_width; }
    double height() const { return m_height; }
    // The base letter of the preset; a room that is no preset reads "M".
    QString sizeCode() const;
    bool isPortrait() const { return m_height > m_width; }

    QPointF clamp(double x, double y, double w, double h) const;
    QPointF snapAndClamp(double x, double y, double w, double h) const;
    // The wall placement of a wall-mounted element of unrotated size w by h dragged to (x, y).
    WallPlacement snapToWall(double w, double h, double x, double y) const;
    // The wall nearest to a point; ties go to the horizontal walls, the middle to bottom or right.
    WallSide nearestWall(double cx, double cy) const;
    // The top-left corner of the first free desk slot, rows nearest the board first; none when full.
    std::optional<QPointF> nextFreeSlot(WallSide boardSide, const QList<SeatRect>& occupied) const;

    // Equal when width and height are equal.
    friend bool operator==(const SeatingRoom& a, const SeatingRoom& b)
    {
        return a.m_width == b.m_width && a.m_height == b.m_height;
    }

private:
    SeatingRoom(double width, double height)
        : m_width(width)
        , m_height(height)
    {
    }

    double m_width;
    double m_height;
};

size_t qHash(const SeatingRoom& room, size_t seed = 0);

}  // namespace sorvantik
