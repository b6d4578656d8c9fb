#pragma once

#include <QString>

namespace sorvantik {

// A position on the seating-plan canvas. Its wire form {"x":12.0,"y":3.5} (members in this
// order, reals keep ".0") is the plain text of encrypted seat and room-element positions.
class XyPos
{
public:
    XyPos() = default;
    XyPos(double x, double y)
        : m_x(x)
        , m_y(y)
    {
    }

    // Not JSON: FormatException "XyPos: kein JSON"; not an object with numbers "x" and "y":
    // FormatException "XyPos: unlesbares Inneres".
    static XyPos fromWire(const QString& text);

    double x() const noexcept { return m_x; }
    double y() const noexcept { return m_y; }
    QString toWire() const;
    // "XyPos(12.0, 3.5)"
    QString toString() const;

    friend bool operator==(const XyPos&, const XyPos&) = default;

private:
    double m_x = 0;
    double m_y = 0;
};

}  // namespace sorvantik
