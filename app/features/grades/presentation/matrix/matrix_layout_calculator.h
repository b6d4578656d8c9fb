#pragma once

#include "app/features/grades/presentation/matrix/matrix_column_widths.h"
#include "packages/class_register/checklists/checklist_entity.h"
#include "packages/class_register/grades/assessment_ui_model.h"
#include "packages/class_register/students/student_ui_model.h"

#include <QFont>
#include <QList>
#include <QPointF>

#include <optional>

namespace sorvantik {

// What the matrix's texts are measured in: the theme's title style (unscaled), the teacher's
// text scale and the horizontal visual density (−2 compact, 0 standard, 1 comfort).
struct MatrixTextMetrics
{
    QFont titleFont;
    double textScale = 1.0;
    int density = 0;
};

// The natural widths of the grade matrix's columns from the measured width of their texts (one
// line, bold title style at the text scale), clamped to bounds that grow with the text scale.
class MatrixLayoutCalculator
{
public:
    static MatrixColumnWidths calculate(const MatrixTextMetrics& metrics, const QList<ChecklistEntity>& checklists,
                                        const QList<StudentUIModel>& students,
                                        const QList<AssessmentUIModel>& assessments);
    // The factor that stretches the columns to the available width; 1 when they fill it already.
    static double stretchFactor(const MatrixColumnWidths& widths, double columnsWidth, double availableWidth);
};

// The height of the header and of every pupil's row: 50 plus what "Ág" grows by at the text
// scale. Measured once per font size and scale, then read from a process-wide cache.
double matrixRowHeight(const QFont& titleFont, double textScale);
// The vertical offset that shows row `index` of a list whose rows (all `rowHeight` high) lie
// below a header of their own: its top when it is above the viewport, its bottom at the viewport's
// bottom when it is below; none when it shows whole.
std::optional<double> matrixRevealRow(int index, double rowHeight, double contentY, double viewportHeight);
// The height of the whole grid: the header and every pupil's row.
double matrixFrameMaxHeight(double rowHeight, int studentCount);
// How far a wheel turn moves the day columns sideways, in pixels towards the later days; 0 for a
// turn that is not sideways. A horizontal wheel or touchpad swipe is, and so is the vertical wheel
// with Shift, as in every table of the desktop. A touchpad's pixels are taken as they come; a
// wheel's notch (120) moves `linesPerNotch` steps of 20 pixels.
double matrixSidewaysWheel(QPointF angleDelta, QPointF pixelDelta, bool shift, int linesPerNotch);

}  // namespace sorvantik
