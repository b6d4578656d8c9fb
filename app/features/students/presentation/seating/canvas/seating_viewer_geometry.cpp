/*
 * Works out where the seating canvas sits in its viewer: the scales and pan limits, and the
 * matrices for a fit, a zoom or a reveal. No state is kept here, so the caller holds the current
 * transform and passes it back in. The matrices built here from a scale and offsets scale first
 * and translate after, so clamp and zoomAbout read the zoom from element (0, 0) and the pan from
 * (0, 3) and (1, 3). zoomAbout ends in clamp, while revealDesk returns its result without clamping
 * it.
 */
#include "app/features/students/presentation/seating/canvas/seating_viewer_geometry.h"

#include "packages/class_register/seating/seating_room.h"

#include <algorithm>
#include <cmath>

namespace sorvantik::SeatingViewerGeometry {

namespace {

constexpr double fitShare = 0.9;
constexpr double smallestZoom = 0.3;
constexpr double compactMargin = 48;
constexpr double unboundedMargin = 400;

bool isFinite(double value)
{
    return std::isfinite(value);
}

// The offset on one axis that keeps [offset - s·low, offset + s·(extent + high)] over [0, view].
double clampOffset(double offset, double scale, double extent, double low, double high, double view)
{
    const double most = scale * low;
    const double least = view - scale * (extent + high);
    if (least > most) {
        // std::clamp needs its lower bound at or below the upper one, so content too small to
        // cover the view is settled first. With view 800, extent 1000, margins 48 and scale 0.5
        // the bounds are 276 and 24; their midpoint 150 centres the 500 wide canvas.
        return (least + most) / 2;
    }
    return std::clamp(offset, least, most);
}

}  // namespace

bool isBounded(QSizeF viewport)
{
    return isFinite(viewport.width()) && isFinite(viewport.height());
}

double fitScale(QSizeF viewport, QSizeF canvas)
{
    if (!isBounded(viewport) || canvas.width() <= 0 || canvas.height() <= 0) {
        return smallestZoom;
    }
    return fitShare * std::min(viewport.width() / canvas.width(), viewport.height() / canvas.height());
}

double minScale(QSizeF viewport, QSizeF canvas)
{
    // The limit sinks below 0.3 once the fitted room is that small, so the fit stays reachable by
    // zooming out. A 400 by 400 viewport and a 2000 by 1000 canvas fit at 0.18, which gives a
    // minimum of 0.171.
    return std::min(smallestZoom, 0.95 * fitScale(viewport, canvas));
}

QMarginsF boundaryMargins(QSizeF viewport, bool compact)
{
    if (compact) {
        return QMarginsF(compactMargin, compactMargin, compactMargin, compactMargin);
    }
    const double across = isFinite(viewport.width()) ? viewport.width() / 2 : unboundedMargin;
    const double along = isFinite(viewport.height()) ? viewport.height() / 2 : unboundedMargin;
    return QMarginsF(across, along, across, along);
}

QMatrix4x4 Fit::transform() const
{
    QMatrix4x4 matrix;
    // Each QMatrix4x4 call multiplies from the right, so points are scaled first and moved second.
    // The offsets therefore stay in viewport pixels, whatever the scale.
    matrix.translate(float(offsetX), float(offsetY));
    matrix.scale(float(scale), float(scale));
    return matrix;
}

std::optional<Fit> fitRoom(QSizeF viewport, QSizeF canvas)
{
    if (!isBounded(viewport) || viewport.width() <= 0 || viewport.height() <= 0 || canvas.width() <= 0
        || canvas.height() <= 0) {
        return std::nullopt;
    }
    Fit fit;
    fit.narrow = viewport.width() / viewport.height() < canvas.width() / canvas.height();
    // A narrow fit uses the full height without the 0.9 share. A 400 by 800 viewport on a 1200 by
    // 800 canvas has aspect 0.5 against 1.5, so the scale is 1 and the room, 1200 wide, starts at
    // offset 0 and is panned sideways.
    fit.scale = fit.narrow ? viewport.height() / canvas.height() : fitScale(viewport, canvas);
    const double shownWidth = canvas.width() * fit.scale;
    fit.offsetX = fit.narrow && shownWidth >= viewport.width() ? 0 : (viewport.width() - shownWidth) / 2;
    fit.offsetY = fit.narrow ? 0 : (viewport.height() - canvas.height() * fit.scale) / 2;
    return fit;
}

bool needsRefit(QSizeF viewport, std::optional<QSizeF> lastRoom, QSizeF room, std::optional<QSizeF> lastViewport)
{
    if (!isBounded(viewport)) {
        return false;
    }
    // Only a flip counts as a turn: 800 by 600 to 600 by 800 does, 800 by 600 to 700 by 600 does
    // not. A square viewport counts as not wider than high, and a missing last viewport counts as
    // turned.
    const bool turned =
        !lastViewport || (viewport.width() > viewport.height()) != (lastViewport->width() > lastViewport->height());
    return !lastRoom || *lastRoom != room || turned;
}

QMatrix4x4 clamp(const QMatrix4x4& transform, QSizeF viewport, QSizeF canvas, QMarginsF margins, double minimum,
                 double maximum)
{
    // minimum must not exceed maximum, as std::clamp requires. An axis without a finite viewport
    // side keeps its offset as it came in.
    const double scale = std::clamp(double(transform(0, 0)), minimum, maximum);
    double x = transform(0, 3);
    double y = transform(1, 3);
    if (isFinite(viewport.width())) {
        x = clampOffset(x, scale, canvas.width(), margins.left(), margins.right(), viewport.width());
    }
    if (isFinite(viewport.height())) {
        y = clampOffset(y, scale, canvas.height(), margins.top(), margins.bottom(), viewport.height());
    }
    QMatrix4x4 matrix;
    matrix.translate(float(x), float(y));
    matrix.scale(float(scale), float(scale));
    return matrix;
}

QMatrix4x4 zoomAbout(const QMatrix4x4& transform, QPointF focal, double factor, QSizeF viewport, QSizeF canvas,
                     QMarginsF margins, double minimum, double maximum)
{
    const double scale = transform(0, 0);
    const double target = std::clamp(scale * factor, minimum, maximum);
    // The canvas point under the pointer stays under it.
    const double kept = scale > 0 ? target / scale : 1;
    // Uses the ratio really reached, not the requested factor, so the view does not drift at a
    // zoom limit. From scale 2 with factor 2 and maximum 2.5 the ratio is 1.25; focal x 300 and
    // offset 100 give 50, and canvas x 100 is still shown at 300.
    const double x = focal.x() - (focal.x() - transform(0, 3)) * kept;
    const double y = focal.y() - (focal.y() - transform(1, 3)) * kept;
    QMatrix4x4 matrix;
    matrix.translate(float(x), float(y));
    matrix.scale(float(target), float(target));
    return clamp(matrix, viewport, canvas, margins, minimum, maximum);
}

std::optional<QMatrix4x4> revealDesk(const QMatrix4x4& transform, QPointF floorPoint, QSizeF viewport)
{
    const QPointF corner = SeatingCanvas::toCanvas(floorPoint);
    const SeatRect rect{corner.x(), corner.y(), SeatingRoom::deskWidth, SeatingRoom::deskHeight};
    const QPointF shift = revealShift(rect, viewport, rowMajor(transform));
    if (shift.isNull()) {
        return std::nullopt;
    }
    QMatrix4x4 moved;
    moved.translate(float(shift.x()), float(shift.y()));
    // In the reverse order the shift would be multiplied by the zoom: 30 pixels at scale 2 would
    // move the desk by 60.
    return moved * transform;
}

ViewTransform rowMajor(const QMatrix4x4& transform)
{
    ViewTransform numbers{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Read element by element because QMatrix4x4 stores its data by column. In the result
            // the translation stands at indices 3 and 7.
            numbers[std::size_t(row * 4 + column)] = transform(row, column);
        }
    }
    return numbers;
}

}  // namespace sorvantik::SeatingViewerGeometry
