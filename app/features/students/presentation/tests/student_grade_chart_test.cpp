#include "app/features/students/presentation/models/student_chart_vm.h"
#include "app/features/students/presentation/student_grade_chart.h"
#include "packages/core/grading/grading_system_registry.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QFontMetricsF>
#include <QImage>
#include <QtMath>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

StudentChartVm germanChart(const QList<double>& grades)
{
    QList<GradeEntity> entities;
    for (qsizetype index = 0; index < grades.size(); ++index) {
        GradeEntity grade;
        grade.id = QString::number(index);
        grade.studentId = QStringLiteral("s1");
        grade.date = CalendarDay::of(2024, 10, 1).addDays(index);
        grade.value = Decimal::fromDouble(grades[index]);
        entities.append(grade);
    }
    SchoolClassEntity schoolClass;
    schoolClass.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    schoolClass.participationSystem = schoolClass.examGradingSystem;
    return StudentChartVm::from(entities, schoolClass);
}

// A curve through a zigzag from the bottom to the top of the axis and back: every segment (its
// control points included) stays between its two ends, so the line never leaves the axis.
TEST(StudentGradeChart, TheCurveNeverOvershootsItsPoints)
{
    const QList<QPointF> points{{0, 200}, {50, 0}, {100, 200}, {150, 190}, {200, 0}, {250, 0}, {300, 100}};
    const QPainterPath path = StudentGradeChart::monotonePath(points);
    ASSERT_EQ(path.elementCount(), 1 + 3 * (points.size() - 1));
    for (int element = 1; element < path.elementCount(); element += 3) {
        const qsizetype segment = element / 3;
        const qreal low = std::min(points[segment].y(), points[segment + 1].y());
        const qreal high = std::max(points[segment].y(), points[segment + 1].y());
        for (int control = 0; control < 3; ++control) {
            const qreal y = path.elementAt(element + control).y;
            EXPECT_GE(y, low - 1e-9) << "segment " << segment;
            EXPECT_LE(y, high + 1e-9) << "segment " << segment;
        }
    }
    EXPECT_EQ(StudentGradeChart::monotonePath({{10, 10}}).elementCount(), 1);
    EXPECT_TRUE(StudentGradeChart::monotonePath({}).isEmpty());
}

// Rendered: each dot sits on its pixel, the series draws nothing outside the plot area (but for
// the dots' own radius), and a new chart moves there in a short transition that then stops.
TEST(StudentGradeChart, DotsSitOnTheirPixelsAndNothingIsDrawnOutsideThePlot)
{
    test::QmlView view(QSize(400, 250));
    ASSERT_TRUE(
        view.load(QByteArray("import QtQuick\nimport Sorvantik.Students\n"
                             "Rectangle { color: \"white\"\n"
                             "  StudentGradeChart { objectName: \"chart\"; anchors.fill: parent\n"
                             "    lineColor: \"#ff0000\"; gridColor: \"#dddddd\"; labelColor: \"#888888\" } }")));
    auto* chart = view.find<StudentGradeChart>(QStringLiteral("chart"));
    ASSERT_NE(chart, nullptr);
    // Grades 1, 6, 2, 6, 1: the bottom and the top of the axis and back.
    const StudentChartVm data = germanChart({1, 6, 2, 6, 1});
    chart->setChart(QVariant::fromValue(data));
    ASSERT_TRUE(test::waitUntil([&] { return !chart->animating(); }));
    view.render();
    const QImage image = view.view().grabWindow();

    const QRectF plot = chart->plotArea();
    EXPECT_EQ(plot, QRectF(QPointF(35, 8), QPointF(396, 228)));
    const QList<QPointF> expected{{35, 8}, {125.25, 228}, {215.5, 52}, {305.75, 228}, {396, 8}};
    for (qsizetype index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(chart->toPixel(data.points[index]), expected[index]);
        bool dot = false;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const QPoint at(qRound(expected[index].x()) + dx, qRound(expected[index].y()) + dy);
                dot = dot || image.pixelColor(at) == QColor(255, 0, 0);
            }
        }
        EXPECT_TRUE(dot) << "no full red pixel at the dot";
    }
    const QRectF allowed = plot.adjusted(-StudentGradeChart::dotRadius - 1, -StudentGradeChart::dotRadius - 1,
                                         StudentGradeChart::dotRadius + 1, StudentGradeChart::dotRadius + 1);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > pixel.green() + 8 && !allowed.contains(QPointF(x + 0.5, y + 0.5))) {
                ++outside;
            }
        }
    }
    EXPECT_EQ(outside, 0);

    // A changed grade moves its dot for 150 ms; then nothing runs.
    chart->setChart(QVariant::fromValue(germanChart({1, 6, 3, 6, 1})));
    EXPECT_TRUE(chart->animating());
    ASSERT_TRUE(test::waitUntil([&] { return !chart->animating(); }));
    view.render();
    EXPECT_EQ(view.framesDuring(std::chrono::milliseconds(200)), 0);
}

// Every labelled date is written while they fit; closer dates only every n-th, so that the widest
// two keep the gap between them.
TEST(StudentGradeChart, DatesBelowTheAxisAreThinnedOutOnlyWhenTheyWouldTouch)
{
    struct Case
    {
        const char* name;
        qreal apart;
        qreal widest;
        qsizetype stride;
    };
    const Case cases[] = {
        {"room to spare", 60, 30, 1},  {"exactly the gap", 36, 30, 1},  {"a little short", 35, 30, 2},
        {"a term of days", 12, 30, 3}, {"a year of days", 2.5, 30, 15}, {"one date alone", 0, 30, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StudentGradeChart::dateLabelStride(c.apart, c.widest), c.stride) << c.name;
    }
}

// Dates are placed under their points, held inside the item; one that would then come closer than the
// gap to the one before is left out.
TEST(StudentGradeChart, DatesArePlacedApartAndInsideTheItem)
{
    using Placement = StudentGradeChart::DatePlacement;
    struct Case
    {
        const char* name;
        QList<qreal> centres;
        QList<qreal> widths;
        qreal itemWidth;
        QList<Placement> placed;
    };
    const QList<Case> cases{
        {"room for all", {50, 100, 150}, {30, 30, 30}, 400, {{0, 35}, {1, 85}, {2, 135}}},
        {"close ones thinned out",
         {40, 50, 60, 70, 80, 90, 100},
         {30, 30, 30, 30, 30, 30, 30},
         400,
         {{0, 25}, {4, 65}}},
        {"the last held in at the right edge and left out", {300, 340, 380}, {30, 30, 30}, 390, {{0, 285}, {1, 325}}},
        {"the first held in at the left edge, the next left out", {5, 45, 85}, {30, 30, 30}, 400, {{0, 0}, {2, 70}}},
        {"none", {}, {}, 400, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StudentGradeChart::placeDates(c.centres, c.widths, c.itemWidth), c.placed) << c.name;
    }
}

// Drawn: a school year of daily grades in a narrow chart writes its dates apart, none over another.
TEST(StudentGradeChart, AYearOfDaysWritesReadableDates)
{
    test::QmlView view(QSize(400, 250));
    ASSERT_TRUE(view.load(QByteArray("import QtQuick\nimport Sorvantik.Students\n"
                                     "Rectangle { color: \"white\"\n"
                                     "  StudentGradeChart { objectName: \"chart\"; anchors.fill: parent\n"
                                     "    lineColor: \"#ff0000\"; labelColor: \"#000000\" } }")));
    auto* chart = view.find<StudentGradeChart>(QStringLiteral("chart"));
    ASSERT_NE(chart, nullptr);
    QList<double> grades;
    for (int day = 0; day < 180; ++day) {
        grades.append(1 + day % 6);
    }
    chart->setChart(QVariant::fromValue(germanChart(grades)));
    ASSERT_TRUE(test::waitUntil([&] { return !chart->animating(); }));
    view.render();
    const QImage image = view.view().grabWindow();

    // The widths of the inked runs of the date strip; four blank columns part two runs. A run is one
    // date, or dates written over each other.
    const int top = qCeil(chart->plotArea().bottom()) + int(StudentGradeChart::dotRadius) + 1;
    QList<int> runs;
    int start = -1;
    int lastInk = -1;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = top; y < image.height() && !ink; ++y) {
            ink = image.pixelColor(x, y).lightness() < 160;
        }
        if (!ink) {
            continue;
        }
        if (start >= 0 && x - lastInk > 4) {
            runs.append(lastInk - start + 1);
            start = -1;
        }
        if (start < 0) {
            start = x;
        }
        lastInk = x;
    }
    if (start >= 0) {
        runs.append(lastInk - start + 1);
    }
    const QFontMetricsF metrics(chart->dateFont());
    ASSERT_GE(runs.size(), 3);
    for (const int width : runs) {
        EXPECT_LE(width, metrics.horizontalAdvance(QStringLiteral("30.10.")) + 2);
    }
}

}  // namespace
}  // namespace sorvantik
