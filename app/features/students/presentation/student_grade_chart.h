#pragma once

#include "app/features/students/presentation/models/student_chart_vm.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QVariantAnimation>
#include <qqmlregistration.h>

namespace sorvantik {

// The participation chart drawn by hand: a monotone curve through the points (it never leaves
// the range between two neighbours, so never the axis), the area below it, a dot per point,
// horizontal grid lines, the values on the left and the dates below. A new chart moves the
// points there in 150 ms; nothing runs while the chart stays.
class StudentGradeChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant chart READ chart WRITE setChart NOTIFY chartChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY looksChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY looksChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY looksChanged)
    Q_PROPERTY(QFont labelFont READ labelFont WRITE setLabelFont NOTIFY looksChanged)
    Q_PROPERTY(QFont dateFont READ dateFont WRITE setDateFont NOTIFY looksChanged)

public:
    static constexpr qreal leftReserve = 35;
    static constexpr qreal bottomReserve = 22;
    static constexpr qreal dotRadius = 4;
    // Room above the top value for the upper half of its label.
    static constexpr qreal topInset = 8;
    static constexpr qreal lineWidth = 3;
    static constexpr int transitionMs = 150;

    explicit StudentGradeChart(QQuickItem* parent = nullptr);

    QVariant chart() const { return QVariant::fromValue(m_chart); }
    void setChart(const QVariant& chart);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor& color);
    QColor labelColor() const { return m_labelColor; }
    void setLabelColor(const QColor& color);
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont& font);
    QFont dateFont() const { return m_dateFont; }
    void setDateFont(const QFont& font);

    // Where the values are drawn: right of the value labels, above the dates, in from the top by
    // half a label and from the right by a dot's radius, so every dot and label is whole.
    QRectF plotArea() const;
    // A point of the chart in item coordinates.
    QPointF toPixel(const QPointF& point) const;
    bool animating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // A curve through points of rising x whose every segment stays between its two ends.
    static QPainterPath monotonePath(const QList<QPointF>& points);
    // Least room between two dates below the axis.
    static constexpr qreal dateGap = 6;
    // Of the labelled dates, `apart` pixels from one to the next, every n-th is written: the smallest
    // n that leaves `dateGap` between the widest dates (a school year's days would otherwise write
    // their dates over each other).
    static qsizetype dateLabelStride(qreal apart, qreal widestDate);
    // A date below the axis: the index of its labelled position and where its text starts.
    struct DatePlacement
    {
        qsizetype index;
        qreal left;
        friend bool operator==(const DatePlacement&, const DatePlacement&) = default;
    };
    // Where the labelled dates go, from each one's centre (its point) and width: every n-th
    // (dateLabelStride), centred under its point but held inside the item's width, and left out where
    // holding it in would bring it closer than dateGap to the one before.
    static QList<DatePlacement> placeDates(const QList<qreal>& centres, const QList<qreal>& widths, qreal itemWidth);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void chartChanged();
    void looksChanged();

private:
    QList<QPointF> shownPoints() const;

    StudentChartVm m_chart;
    // Where each point starts its move (in chart values), for the transition.
    QList<QPointF> m_from;
    qreal m_progress = 1;
    QVariantAnimation m_animation;
    QColor m_lineColor = Qt::blue;
    QColor m_gridColor = Qt::lightGray;
    QColor m_labelColor = Qt::gray;
    QFont m_labelFont;
    QFont m_dateFont;
};

}  // namespace sorvantik
