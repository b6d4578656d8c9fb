/*
 * Computes the pixel sizes and offsets of the grade matrix: column widths, row height, total
 * height, the scroll position that reveals a row and the distance of a wheel turn. Widths and row
 * height are both measured with the font from boldAt, so they follow the same rounding of the text
 * scale. The functions work from their arguments alone, except matrixRowHeight, which shares a
 * locked cache between its callers.
 */
#include "app/features/grades/presentation/matrix/matrix_layout_calculator.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace sorvantik {

namespace {

// Beside a day header's text: the gap and the icon (4 + 16), the cell's padding (8), and two
// pixels the drawn text may take beyond its measured width.
constexpr double kDayHeaderExtras = 4 + 16 + 8 + 2;

// A font sized in points reports a pixel size of -1, so 16 stands in for it. The result is a whole
// number of at least 1, as Qt accepts no pixel size of zero or less: 15 at scale 1.25 is 18.75 and
// becomes 19.
QFont boldAt(const QFont& font, double textScale)
{
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    const double size = font.pixelSize() > 0 ? font.pixelSize() : 16;
    bold.setPixelSize(std::max(1, int(std::lround(size * textScale))));
    return bold;
}

}  // namespace

MatrixColumnWidths MatrixLayoutCalculator::calculate(const MatrixTextMetrics& metrics,
                                                     const QList<ChecklistEntity>& checklists,
                                                     const QList<StudentUIModel>& students,
                                                     const QList<AssessmentUIModel>& assessments)
{
    const QFontMetricsF fm(boldAt(metrics.titleFont, metrics.textScale));
    const double s = metrics.textScale;
    const double d = metrics.density;
    const auto measure = [&fm](const QString& text) { return fm.horizontalAdvance(text); };

    MatrixColumnWidths widths;
    // Starting from the heading's width keeps the heading in the measure even when there are no
    // pupils or all names are short.
    double widestName = measure(QStringLiteral("Lernende"));
    for (const StudentUIModel& student : students) {
        widestName = std::max(widestName, measure(student.displayName()));
    }
    // Density is added after the clamp, so it shifts the bounds too. At scale 1 a name 100 wide
    // gives 132; density -2 then makes it 122, and a very short name ends at 110 rather than 120.
    widths.nameWidth = std::clamp(widestName + 32, 120 * s, 250 * s) + 5 * d;
    widths.averageWidth = std::clamp(measure(QStringLiteral("Ø Schriftlich")) + 16, 80 * s, 150 * s) + 8 * d;
    widths.participationWidth = std::clamp(measure(QStringLiteral("Ø Mitarbeit")) + 16, 80 * s, 150 * s) + 8 * d;
    // At least what today's header needs: the widest day and month, the gap and the edit icon
    // beside it within the cell's padding, so "18.12." is never cut to "18…".
    widths.dayWidth = std::max(60 * s + 5 * d, std::ceil(measure(QStringLiteral("00.00."))) + kDayHeaderExtras);
    // Fixed, whatever the text scale and density.
    widths.addWidth = 48;
    for (const AssessmentUIModel& assessment : assessments) {
        // Keyed by id, so two assessments of the same name keep a width each.
        widths.assessmentWidths.insert(assessment.entity().id,
                                       std::clamp(measure(assessment.name()) + 24, 70 * s, 150 * s) + 8 * d);
    }
    for (const ChecklistEntity& checklist : checklists) {
        widths.checklistWidths.insert(checklist.id, std::clamp(measure(checklist.name) + 24, 80 * s, 150 * s) + 5 * d);
    }
    return widths;
}

// Columns are widened but never shrunk: 200 + 600 in 1000 gives 1.25, in 700 it gives 1. The test
// for a positive natural width also keeps the division from zero.
double MatrixLayoutCalculator::stretchFactor(const MatrixColumnWidths& widths, double columnsWidth,
                                             double availableWidth)
{
    const double natural = widths.nameWidth + columnsWidth;
    return natural > 0 && natural < availableWidth ? availableWidth / natural : 1.0;
}

double matrixRowHeight(const QFont& titleFont, double textScale)
{
    static QMutex lock;
    static QHash<QString, double> cache;
    const double size = titleFont.pixelSize() > 0 ? titleFont.pixelSize() : 16;
    const QString key = titleFont.family() + u'/' + QString::number(size * textScale * 14, 'g', 12);
    // Held from the lookup to the insert, so two threads asking for the same key cannot both
    // measure it.
    const QMutexLocker locker(&lock);
    if (const auto found = cache.constFind(key); found != cache.cend()) {
        return *found;
    }
    const QString sample = QStringLiteral("Ág");
    const double scaled = QFontMetricsF(boldAt(titleFont, textScale)).boundingRect(sample).height();
    const double plain = QFontMetricsF(boldAt(titleFont, 1.0)).boundingRect(sample).height();
    // A text scale below 1 makes the difference negative; the floor of 0 then keeps the row at 50.
    // With 20 plain and 30 scaled the row is 60.
    const double height = 50 + std::max(0.0, scaled - plain);
    cache.insert(key, height);
    return height;
}

std::optional<double> matrixRevealRow(int index, double rowHeight, double contentY, double viewportHeight)
{
    // A negative index stands for no row, so nothing scrolls.
    if (index < 0) {
        return std::nullopt;
    }
    const double top = index * rowHeight;
    if (top < contentY) {
        return top;
    }
    // With rows of 50, row 3 spans 150 to 200. At offset 0 in a viewport of 180 its bottom is cut
    // off, and the result is 20; at offset 200 the check above has already returned 150.
    if (top + rowHeight > contentY + viewportHeight) {
        return top + rowHeight - viewportHeight;
    }
    return std::nullopt;
}

double matrixFrameMaxHeight(double rowHeight, int studentCount)
{
    return rowHeight * (studentCount + 1);
}

double matrixSidewaysWheel(QPointF angleDelta, QPointF pixelDelta, bool shift, int linesPerNotch)
{
    // Shift turns the vertical wheel sideways; some systems hand it over as horizontal already.
    const auto sideways = [shift](QPointF delta) { return shift && delta.x() == 0 ? delta.y() : delta.x(); };
    // Turned away from the user (or to the left) the content moves towards the earlier days.
    if (const double pixels = sideways(pixelDelta); pixels != 0) {
        // Pixels win over the angle when a device reports both, so one movement is not counted
        // twice.
        return -pixels;
    }
    constexpr double kStep = 20;
    // One notch away from the user with Shift and 3 lines gives -(120 / 120) * 3 * 20 = -60.
    return -sideways(angleDelta) / 120.0 * linesPerNotch * kStep;
}

}  // namespace sorvantik
