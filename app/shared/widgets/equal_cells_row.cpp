#include "app/shared/widgets/equal_cells_row.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

EqualCellsRow::Plan EqualCellsRow::plan(const QList<qreal>& naturalWidths, bool stacked, qreal spacing,
                                        std::optional<qreal> maxWidth)
{
    qreal widest = 0;
    for (const qreal width : naturalWidths) {
        widest = std::max(widest, width);
    }
    int perRow = stacked ? 1 : static_cast<int>(naturalWidths.size());
    if (!maxWidth) {
        return Plan{widest, perRow};
    }
    const auto cellFor = [&](int n) { return (*maxWidth - (n - 1) * spacing) / n; };
    qreal cell = cellFor(perRow);
    while (perRow >= 2 && cell < widest) {
        --perRow;
        cell = cellFor(perRow);
    }
    return Plan{cell, perRow};
}

EqualCellsRow::Arrangement EqualCellsRow::arrange(const Plan& plan, const QList<qreal>& heights, qreal spacing,
                                                  qreal runSpacing, std::optional<qreal> maxWidth)
{
    Arrangement result;
    if (heights.isEmpty() || plan.perRow < 1) {
        return result;
    }
    qreal top = 0;
    qreal right = 0;
    for (qsizetype start = 0; start < heights.size(); start += plan.perRow) {
        const qsizetype end = std::min<qsizetype>(start + plan.perRow, heights.size());
        const qreal rowHeight = *std::max_element(heights.begin() + start, heights.begin() + end);
        for (qsizetype i = start; i < end; ++i) {
            const qreal x = (i - start) * (spacing + plan.cellWidth);
            result.positions.append(QPointF(x, top + (rowHeight - heights[i]) / 2));
            right = std::max(right, x + plan.cellWidth);
        }
        top += rowHeight + (end < heights.size() ? runSpacing : 0);
    }
    result.size = QSizeF(maxWidth ? std::clamp(right, qreal(0), *maxWidth) : right, top);
    return result;
}

EqualCellsRow::EqualCellsRow(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void EqualCellsRow::setSpacing(qreal spacing)
{
    if (m_spacing == spacing) {
        return;
    }
    m_spacing = spacing;
    relayout();
    Q_EMIT spacingChanged();
}

void EqualCellsRow::setRunSpacing(qreal runSpacing)
{
    if (m_runSpacing == runSpacing) {
        return;
    }
    m_runSpacing = runSpacing;
    relayout();
    Q_EMIT runSpacingChanged();
}

void EqualCellsRow::setStacked(bool stacked)
{
    if (m_stacked == stacked) {
        return;
    }
    m_stacked = stacked;
    relayout();
    Q_EMIT stackedChanged();
}

void EqualCellsRow::setAvailableWidth(qreal width)
{
    // A negative or infinite width is no bound.
    const std::optional<qreal> bound = width >= 0 && std::isfinite(width) ? std::optional<qreal>(width) : std::nullopt;
    if (m_availableWidth == bound) {
        return;
    }
    m_availableWidth = bound;
    relayout();
    Q_EMIT availableWidthChanged();
}

void EqualCellsRow::resetAvailableWidth()
{
    setAvailableWidth(-1);
}

QList<QQuickItem*> EqualCellsRow::cells() const
{
    QList<QQuickItem*> result;
    for (QQuickItem* child : childItems()) {
        // A repeater is the source of cells, not a cell; a hidden child takes no cell.
        if (child->isVisible() && !child->inherits("QQuickRepeater")) {
            result.append(child);
        }
    }
    return result;
}

void EqualCellsRow::follow(QQuickItem* child)
{
    const auto again = [this] {
        if (!m_arranging) {
            relayout();
        }
    };
    connect(child, &QQuickItem::implicitWidthChanged, this, again);
    connect(child, &QQuickItem::implicitHeightChanged, this, again);
    connect(child, &QQuickItem::visibleChanged, this, again);
}

void EqualCellsRow::relayout()
{
    polish();
}

void EqualCellsRow::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        follow(data.item);
        relayout();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        relayout();
    } else if (change == ItemSceneChange || change == ItemVisibleHasChanged) {
        relayout();
    }
    QQuickItem::itemChange(change, data);
}

void EqualCellsRow::componentComplete()
{
    QQuickItem::componentComplete();
    relayout();
}

void EqualCellsRow::updatePolish()
{
    const QList<QQuickItem*> children = cells();
    QList<qreal> naturalWidths;
    naturalWidths.reserve(children.size());
    for (QQuickItem* child : children) {
        naturalWidths.append(child->implicitWidth());
    }
    m_arranging = true;
    const Plan next = plan(naturalWidths, m_stacked, m_spacing, m_availableWidth);
    QList<qreal> heights;
    heights.reserve(children.size());
    for (QQuickItem* child : children) {
        child->setWidth(next.cellWidth);
        heights.append(child->implicitHeight());
        child->setHeight(heights.back());
    }
    const Arrangement arrangement = arrange(next, heights, m_spacing, m_runSpacing, m_availableWidth);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(arrangement.positions[i]);
    }
    setImplicitSize(arrangement.size.width(), arrangement.size.height());
    m_arranging = false;
    const bool planChanged = !(next == m_plan);
    m_plan = next;
    if (planChanged) {
        Q_EMIT arranged();
    }
}

}  // namespace sorvantik
