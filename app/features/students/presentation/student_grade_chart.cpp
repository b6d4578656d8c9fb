/*
 * Paints a curve of chart points with grid lines, value labels, dates and dots, and moves the
 * points when a new chart arrives. setChart stores the target in m_chart and the starting places
 * in m_from; the animation then drives m_progress from 0 to 1 and asks for a repaint at each step.
 * shownPoints blends the two in chart values, toPixel scales the result into plotArea, and paint
 * draws from those pixels. Pixels are worked out anew at each paint, so a resize needs no more
 * than an update.
 */
#include "app/features/students/presentation/student_grade_chart.h"

#include "app/core/utils/dates/date_helper.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace sorvantik {

StudentGradeChart::StudentGradeChart(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_animation.setDuration(transitionMs);
    // With linear easing m_progress is the elapsed share of the time: 0.5 after 75 of the 150 ms.
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

// A variant that holds no chart yields a default StudentChartVm. An equal chart returns early, so
// setting it again does not disturb a running move.
void StudentGradeChart::setChart(const QVariant& chart)
{
    const StudentChartVm next = chart.value<StudentChartVm>();
    if (next == m_chart) {
        return;
    }
    // Each point moves from where it is now; a new one appears at its place.
    const QList<QPointF> now = shownPoints();
    // shownPoints reads m_from, m_progress and m_chart, so it has to run before they are
    // overwritten here. Starting from a copy of the new points leaves those without a predecessor
    // at their final place: from 3 points to 5, indexes 3 and 4 stand still.
    m_from = next.points;
    for (qsizetype index = 0; index < std::min(now.size(), next.points.size()); ++index) {
        m_from[index] = now.at(index);
    }
    // The starting points are in chart values and would land at other heights on an axis with a
    // different minY or maxY, so such a chart is shown at once.
    const bool moves =
        !now.isEmpty() && m_from != next.points && next.minY == m_chart.minY && next.maxY == m_chart.maxY;
    m_chart = next;
    m_animation.stop();
    m_progress = 1;
    if (moves) {
        m_progress = 0;
        m_animation.start();
    }
    update();
    Q_EMIT chartChanged();
}

// Like the other look setters, it repaints and signals on a real change alone; looksChanged is
// shared by the colours and fonts.
void StudentGradeChart::setLineColor(const QColor& color)
{
    if (color != m_lineColor) {
        m_lineColor = color;
        update();
        Q_EMIT looksChanged();
    }
}

void StudentGradeChart::setGridColor(const QColor& color)
{
    if (color != m_gridColor) {
        m_gridColor = color;
        update();
        Q_EMIT looksChanged();
    }
}

void StudentGradeChart::setLabelColor(const QColor& color)
{
    if (color != m_labelColor) {
        m_labelColor = color;
        update();
        Q_EMIT looksChanged();
    }
}

void StudentGradeChart::setLabelFont(const QFont& font)
{
    if (font != m_labelFont) {
        m_labelFont = font;
        update();
        Q_EMIT looksChanged();
    }
}

void StudentGradeChart::setDateFont(const QFont& font)
{
    if (font != m_dateFont) {
        m_dateFont = font;
        update();
        Q_EMIT looksChanged();
    }
}

// An item of 300 by 200 gives left 35, right 296, top 8 and bottom 178. In an item too small for
// the reserves the maxima bring the size down to 0, never below, and paint then draws nothing.
QRectF StudentGradeChart::plotArea() const
{
    const qreal right = std::max(leftReserve, width() - dotRadius);
    const qreal bottom = std::max(topInset, height() - bottomReserve);
    return QRectF(QPointF(leftReserve, topInset), QPointF(right, bottom));
}

// The x value counts positions from 0 to size - 1: in that 300 by 200 item, x 2 of five points
// lands at 35 + 2 / 4 * 261 = 165.5. Pixel y grows downwards, hence the subtraction from the
// bottom. A lone point and an axis without span are centred, which also avoids dividing by zero.
QPointF StudentGradeChart::toPixel(const QPointF& point) const
{
    const QRectF plot = plotArea();
    const qreal lastX = m_chart.points.size() > 1 ? static_cast<qreal>(m_chart.points.size() - 1) : 0;
    const qreal x = lastX > 0 ? plot.left() + point.x() / lastX * plot.width() : plot.center().x();
    const qreal span = m_chart.maxY - m_chart.minY;
    const qreal y = span != 0 ? plot.bottom() - (point.y() - m_chart.minY) / span * plot.height() : plot.center().y();
    return QPointF(x, y);
}

// The result has as many points as m_chart, so paint may index it with chart positions. A point
// going from 2 to 4 is at 2.5 when m_progress is 0.25.
QList<QPointF> StudentGradeChart::shownPoints() const
{
    if (m_progress >= 1 || m_from.size() != m_chart.points.size()) {
        return m_chart.points;
    }
    QList<QPointF> points;
    points.reserve(m_chart.points.size());
    for (qsizetype index = 0; index < m_chart.points.size(); ++index) {
        points.append(m_from.at(index) + (m_chart.points.at(index) - m_from.at(index)) * m_progress);
    }
    return points;
}

QPainterPath StudentGradeChart::monotonePath(const QList<QPointF>& points)
{
    QPainterPath path;
    const qsizetype count = points.size();
    if (count == 0) {
        return path;
    }
    path.moveTo(points.first());
    if (count == 1) {
        return path;
    }
    // Fritsch–Carlson: secant slopes, tangents that are zero at every turn and kept small
    // enough that each segment stays monotone between its ends.
    QList<qreal> secants(count - 1);
    for (qsizetype k = 0; k + 1 < count; ++k) {
        const qreal dx = points[k + 1].x() - points[k].x();
        secants[k] = dx != 0 ? (points[k + 1].y() - points[k].y()) / dx : 0;
    }
    QList<qreal> tangents(count);
    tangents[0] = secants.first();
    tangents[count - 1] = secants.last();
    for (qsizetype k = 1; k + 1 < count; ++k) {
        // Slopes 1 and 3 give the tangent 2; slopes 2 and -1 mark a turn and give 0, so the curve
        // does not overshoot the point.
        tangents[k] = secants[k - 1] * secants[k] > 0 ? (secants[k - 1] + secants[k]) / 2 : 0;
    }
    for (qsizetype k = 0; k + 1 < count; ++k) {
        // A level segment needs level tangents at both ends, or the curve would bulge out of it.
        // This also keeps the divisions below away from zero.
        if (secants[k] == 0) {
            tangents[k] = 0;
            tangents[k + 1] = 0;
            continue;
        }
        const qreal a = tangents[k] / secants[k];
        const qreal b = tangents[k + 1] / secants[k];
        const qreal length = std::hypot(a, b);
        // Ratios 4 and 3 have length 5 and shrink to 2.4 and 1.8. Shrinking a tangent shared with
        // the previous segment cannot push that one over the limit again.
        if (length > 3) {
            tangents[k] = 3 / length * a * secants[k];
            tangents[k + 1] = 3 / length * b * secants[k];
        }
    }
    for (qsizetype k = 0; k + 1 < count; ++k) {
        const QPointF& start = points[k];
        const QPointF& end = points[k + 1];
        // A cubic Bézier leaves its ends along its control points, so placing them a third of the
        // way out on the tangents gives exactly these slopes.
        const qreal third = (end.x() - start.x()) / 3;
        path.cubicTo(QPointF(start.x() + third, start.y() + tangents[k] * third),
                     QPointF(end.x() - third, end.y() - tangents[k + 1] * third), end);
    }
    return path;
}

// Dates 40 wide on points 20 apart give ceil(46 / 20) = 3, so every third is written. With fewer
// than two labels the distance is 0 and the stride 1.
qsizetype StudentGradeChart::dateLabelStride(qreal apart, qreal widestDate)
{
    if (apart <= 0) {
        return 1;
    }
    return static_cast<qsizetype>(std::max(1.0, std::ceil((widestDate + dateGap) / apart)));
}

// Expects one width per centre and evenly spaced centres, as the distance is taken from the first
// two.
QList<StudentGradeChart::DatePlacement> StudentGradeChart::placeDates(const QList<qreal>& centres,
                                                                      const QList<qreal>& widths, qreal itemWidth)
{
    const qreal apart = centres.size() > 1 ? centres.at(1) - centres.at(0) : 0;
    const qreal widest = widths.isEmpty() ? 0 : *std::max_element(widths.cbegin(), widths.cend());
    const qsizetype stride = dateLabelStride(apart, widest);
    QList<DatePlacement> placed;
    std::optional<qreal> placedRight;
    for (qsizetype index = 0; index < centres.size(); index += stride) {
        const qreal width = widths.at(index);
        // The inner maximum keeps the upper bound at 0 or more, which std::clamp needs when a text
        // is wider than the item.
        const qreal left = std::clamp(centres.at(index) - width / 2, 0.0, std::max(0.0, itemWidth - width));
        // In an item 300 wide, a date 40 wide centred at 296 is held at 260. If the one before
        // ends at 270, the date is left out.
        if (placedRight && left < *placedRight + dateGap) {
            continue;
        }
        placed.append({index, left});
        placedRight = left + width;
    }
    return placed;
}

void StudentGradeChart::paint(QPainter* painter)
{
    const QRectF plot = plotArea();
    if (plot.width() <= 0 || plot.height() <= 0 || m_chart.maxY == m_chart.minY) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);

    // Grid lines and values at the labelled whole numbers.
    painter->setFont(m_labelFont);
    const QFontMetricsF labelMetrics(m_labelFont);
    for (const double value : m_chart.leftLabelValues()) {
        const qreal y = toPixel(QPointF(0, value)).y();
        painter->setPen(QPen(m_gridColor, 1));
        painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QString label = m_chart.leftAxisLabel(value);
        if (!label.isEmpty()) {
            painter->setPen(m_labelColor);
            const QRectF box(0, y - labelMetrics.height() / 2, leftReserve - 6, labelMetrics.height());
            painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
        }
    }

    QList<QPointF> pixels;
    for (const QPointF& point : shownPoints()) {
        pixels.append(toPixel(point));
    }
    if (pixels.isEmpty()) {
        return;
    }

    // The dates under their points.
    painter->setFont(m_dateFont);
    painter->setPen(m_labelColor);
    const QFontMetricsF dateMetrics(m_dateFont);
    const QList<int> labelled = m_chart.bottomLabelPositions();
    QStringList texts;
    QList<qreal> centres;
    QList<qreal> widths;
    for (const int position : labelled) {
        // Each labelled position must be a valid index into both the dates and the points.
        texts.append(DateHelper::formatDayMonth(m_chart.dates.at(position)));
        centres.append(pixels.at(position).x());
        widths.append(dateMetrics.horizontalAdvance(texts.last()));
    }
    for (const DatePlacement& date : placeDates(centres, widths, width())) {
        // drawText takes the baseline, so the ascent is added to keep the text's top 8 below the
        // plot. The index refers to the labelled dates, not to the chart's points.
        painter->drawText(QPointF(date.left, plot.bottom() + 8 + dateMetrics.ascent()), texts.at(date.index));
    }

    // The area below the curve, then the curve, clipped to the plot so a wide pen stays inside.
    const QPainterPath curve = monotonePath(pixels);
    painter->save();
    painter->setClipRect(plot.adjusted(0, -lineWidth / 2, 0, lineWidth / 2));
    if (pixels.size() > 1) {
        QPainterPath area = curve;
        area.lineTo(pixels.last().x(), plot.bottom());
        area.lineTo(pixels.first().x(), plot.bottom());
        area.closeSubpath();
        QColor fill = m_lineColor;
        fill.setAlphaF(0.1);
        painter->fillPath(area, fill);
        painter->setPen(QPen(m_lineColor, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(curve);
    }
    // Lifts the clip before the dots are drawn; a dot on the plot's edge reaches 4 pixels beyond
    // it and would be cut.
    painter->restore();

    painter->setPen(Qt::NoPen);
    painter->setBrush(m_lineColor);
    for (const QPointF& pixel : pixels) {
        painter->drawEllipse(pixel, dotRadius, dotRadius);
    }
}

}  // namespace sorvantik
