#pragma once

#include <QPainterPath>
#include <QString>

namespace sorvantik {

// SVG path data (M, L, H, V, C, S, Q, T, Z, absolute and relative) into a painter path; other
// commands and malformed numbers throw FormatException.
QPainterPath parseSvgPath(const QString& data);

}  // namespace sorvantik
