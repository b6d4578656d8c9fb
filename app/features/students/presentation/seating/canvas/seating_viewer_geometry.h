#pragma once

#include "packages/class_register/seating/seating_canvas.h"

#include <QMarginsF>
#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>

#include <limits>
#include <optional>

namespace sorvantik {

// A viewport side that is not bounded (a parent that gives as much as asked).
inline constexpr double unboundedExtent = std::numeric_limits<double>::infinity();

// The zoom-and-pan numbers of the seating canvas viewer, as pure functions of the viewport and
// the canvas size. A viewport is bounded when both sides are finite.
namespace SeatingViewerGeometry {

inline constexpr double maxScale = 2.5;

bool isBounded(QSizeF viewport);
// 0.9 times the smaller of the two side ratios for a bounded viewport, else 0.3.
double fitScale(QSizeF viewport, QSizeF canvas);
// The smaller of 0.3 and 0.95 times the fit scale.
double minScale(QSizeF viewport, QSizeF canvas);
// 48 on every side in the compact layout, else half the viewport on each axis (400 for an
// unbounded axis). In canvas units: the viewer scales them with the content.
QMarginsF boundaryMargins(QSizeF viewport, bool compact);

// Where the room is shown after a fit.
struct Fit
{
    bool narrow = false;
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;

    QMatrix4x4 transform() const;
};

// None when a side of the viewport is 0 or less (or unbounded). A narrow viewport (aspect below
// the canvas's) fills its height and starts at the left edge when the room is wider than it.
std::optional<Fit> fitRoom(QSizeF viewport, QSizeF canvas);

// Whether a new layout refits: only for a bounded viewport, and only when the room differs from
// the one last fitted or the viewport turned (width above height flipped) since the last one seen.
bool needsRefit(QSizeF viewport, std::optional<QSizeF> lastRoom, QSizeF room, std::optional<QSizeF> lastViewport);

// The transform after the user's zoom or pan: the scale kept within its limits and the content
// with its margins still covering the viewport (centred where it cannot).
QMatrix4x4 clamp(const QMatrix4x4& transform, QSizeF viewport, QSizeF canvas, QMarginsF margins, double minimum,
                 double maximum);

// The transform scaled by `factor` about a viewport point, then clamped.
QMatrix4x4 zoomAbout(const QMatrix4x4& transform, QPointF focal, double factor, QSizeF viewport, QSizeF canvas,
                     QMarginsF margins, double minimum, double maximum);

// The transform that brings a desk placed at a floor point within 24 pixels of the viewport's
// edges (the shift put in front, the zoom kept); none when it needs no move.
std::optional<QMatrix4x4> revealDesk(const QMatrix4x4& transform, QPointF floorPoint, QSizeF viewport);

ViewTransform rowMajor(const QMatrix4x4& transform);

}  // namespace SeatingViewerGeometry

}  // namespace sorvantik
