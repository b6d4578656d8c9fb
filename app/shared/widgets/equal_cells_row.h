#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// A row that gives all its children the same width and wraps them into rows: as many cells per
// row as fit with each cell at least as wide as the widest child's natural width (implicitWidth),
// or one per row when `stacked`. Children keep the height they want at the cell width and are
// centred vertically within their row. The width it may use is `availableWidth` (set by its
// parent); unset, it is unbounded. Its implicit size is that of its widest row by the total
// height, never the whole width offered.
class EqualCellsRow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal runSpacing READ runSpacing WRITE setRunSpacing NOTIFY runSpacingChanged)
    Q_PROPERTY(bool stacked READ stacked WRITE setStacked NOTIFY stackedChanged)
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth RESET resetAvailableWidth NOTIFY
                   availableWidthChanged)
    Q_PROPERTY(qreal cellWidth READ cellWidth NOTIFY arranged)
    Q_PROPERTY(int cellsPerRow READ cellsPerRow NOTIFY arranged)

public:
    struct Plan
    {
        qreal cellWidth = 0;
        int perRow = 0;
        friend bool operator==(const Plan&, const Plan&) = default;
    };
    struct Arrangement
    {
        QList<QPointF> positions;
        QSizeF size{0, 0};
    };

    // How wide a cell is and how many share a row, from the children's natural widths; no
    // maximum width means unbounded.
    static Plan plan(const QList<qreal>& naturalWidths, bool stacked, qreal spacing, std::optional<qreal> maxWidth);
    // Where each child goes, from its height at the cell width, and the size of the whole
    // (within the maximum width).
    static Arrangement arrange(const Plan& plan, const QList<qreal>& heights, qreal spacing, qreal runSpacing,
                               std::optional<qreal> maxWidth);

    explicit EqualCellsRow(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal runSpacing() const { return m_runSpacing; }
    void setRunSpacing(qreal runSpacing);
    bool stacked() const { return m_stacked; }
    void setStacked(bool stacked);
    // Negative while unset (unbounded).
    qreal availableWidth() const { return m_availableWidth ? *m_availableWidth : -1; }
    void setAvailableWidth(qreal width);
    void resetAvailableWidth();
    qreal cellWidth() const { return m_plan.cellWidth; }
    int cellsPerRow() const { return m_plan.perRow; }

Q_SIGNALS:
    void spacingChanged();
    void runSpacingChanged();
    void stackedChanged();
    void availableWidthChanged();
    void arranged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;
    void componentComplete() override;

private:
    QList<QQuickItem*> cells() const;
    void follow(QQuickItem* child);
    void relayout();

    qreal m_spacing = 8;
    qreal m_runSpacing = 4;
    bool m_stacked = false;
    std::optional<qreal> m_availableWidth;
    Plan m_plan;
    bool m_arranging = false;
};

}  // namespace sorvantik
