#pragma once

#include <QHash>
#include <QString>

namespace sorvantik {

// The widths of one layout pass of the grade matrix, in logical pixels.
struct MatrixColumnWidths
{
    double nameWidth = 0;
    // Each of the total, oral and written averages.
    double averageWidth = 0;
    double dayWidth = 0;
    double participationWidth = 0;
    double addWidth = 0;
    QHash<QString, double> assessmentWidths;
    QHash<QString, double> checklistWidths;

    // 70 for an assessment that was not measured.
    double getAssessmentWidth(const QString& assessmentId) const { return assessmentWidths.value(assessmentId, 70); }
    // 80 for a checklist that was not measured.
    double getCustomColumnWidth(const QString& checklistId) const { return checklistWidths.value(checklistId, 80); }

    // Every width times the factor, rounded down to a whole pixel.
    MatrixColumnWidths scaled(double factor) const;

    friend bool operator==(const MatrixColumnWidths&, const MatrixColumnWidths&) = default;
};

}  // namespace sorvantik
