/*
 * Converts a pupil's daily grades into chart points and works out which axis positions get labels.
 * StudentChartVm::from fixes the points, the axis range and the whole-step flag; the label methods
 * only read these. Scales where lower is better are mirrored when the points are built, and
 * leftAxisLabel mirrors back for the text, so both sides must change together.
 */
#include "app/features/students/presentation/models/student_chart_vm.h"

#include "packages/class_register/grades/calculation/common_scale.h"
#include "packages/class_register/grades/calculation/grade_scale_resolver.h"
#include "packages/core/grading/symbol_grading_system.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

namespace {

// Does not apply when wholeSteps is set, where a range of 6 can give seven labels.
constexpr int kMaxLeftLabels = 6;

}  // namespace

StudentChartVm StudentChartVm::from(const QList<GradeEntity>& grades, const SchoolClassEntity& schoolClass)
{
    StudentChartVm chart;
    chart.system = schoolClass.participationSystem;
    // Without a participation scale the chart stays empty, and leftAxisLabel returns empty texts.
    if (!chart.system) {
        return chart;
    }
    const GradingSystem& target = *chart.system;
    const GradingConfig config = schoolClass.grading();

    QList<GradeEntity> daily;
    for (const GradeEntity& grade : grades) {
        if (grade.isDaily()) {
            daily.append(grade);
        }
    }
    // The stable sort keeps grades of the same day in the order they came in.
    std::stable_sort(daily.begin(), daily.end(),
                     [](const GradeEntity& a, const GradeEntity& b) { return a.date < b.date; });

    const Decimal low = std::min(target.displayMin(), target.displayMax());
    const Decimal high = std::max(target.displayMin(), target.displayMax());
    for (const GradeEntity& grade : daily) {
        if (!grade.value) {
            continue;
        }
        const GradingSystemPtr own = GradeScaleResolver::scaleFor(grade, config);
        if (!own) {
            continue;
        }
        const Decimal inTarget = CommonScale::toSystem(CommonScale::fromSystem(*own, *grade.value), target);
        const Decimal y = target.higherIsBetter() ? inTarget : target.spiegel(inTarget);
        // Values that land outside the axis after conversion are left out, not clamped.
        if (y < low || y > high) {
            continue;
        }
        // x is the number of points so far, so skipped grades leave no gap, and dates stays
        // parallel to points.
        chart.points.append(QPointF(chart.points.size(), y.toDouble()));
        chart.dates.append(grade.date);
    }
    chart.minY = target.displayMin().toDouble();
    chart.maxY = target.displayMax().toDouble();
    const bool symbols = dynamic_cast<const SymbolGradingSystem*>(&target) != nullptr;
    chart.wholeSteps = symbols || chart.maxY - chart.minY <= 6;
    return chart;
}

QString StudentChartVm::leftAxisLabel(double y) const
{
    if (!system) {
        return QString();
    }
    if (const auto* symbols = dynamic_cast<const SymbolGradingSystem*>(system.get())) {
        const qsizetype count = symbols->symbols().size();
        // The first symbol lies on top: with four symbols, y = 4 gives position 1 and y = 1 gives
        // position 4, while y = 0 gives 5 and so no text.
        const long position = std::lround(static_cast<double>(count) + 1 - y);
        if (position < 1 || position > count) {
            return QString();
        }
        return symbols->symbols().at(position - 1);
    }
    // On an axis from 1 to 6 where lower is better, y = 5 stands for 1 + 6 - 5 = 2.
    const double value = system->higherIsBetter() ? y : minY + maxY - y;
    return QString::number(std::lround(value));
}

QList<double> StudentChartVm::leftLabelValues() const
{
    QList<double> values;
    const double first = std::ceil(minY);
    const double last = std::floor(maxY);
    if (last < first) {
        return values;
    }
    double step = 1;
    if (!wholeSteps) {
        // For 0 to 15, step 1 gives 16 labels, 2 gives 8 and 5 gives 4, so 0, 5, 10 and 15 are
        // labelled. If even 20 gives too many, it stays at 20.
        for (const double candidate : {1.0, 2.0, 5.0, 10.0, 20.0}) {
            step = candidate;
            const double count = std::floor(last / step) - std::ceil(first / step) + 1;
            if (count <= kMaxLeftLabels) {
                break;
            }
        }
    }
    for (double value = std::ceil(first / step) * step; value <= last + 1e-9; value += step) {
        values.append(value);
    }
    return values;
}

QList<int> StudentChartVm::bottomLabelPositions() const
{
    QList<int> positions;
    const int count = static_cast<int>(points.size());
    // Five points get labels at 0, 2 and 4; four points get all of theirs.
    const int stride = count >= 5 ? 2 : 1;
    for (int position = 0; position < count; position += stride) {
        positions.append(position);
    }
    return positions;
}

}  // namespace sorvantik
