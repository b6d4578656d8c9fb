#pragma once

#include "packages/class_register/checklists/checklist_entity.h"
#include "packages/class_register/grades/assessment_ui_model.h"
#include "packages/core/time/calendar_day.h"

#include <QString>

#include <variant>

namespace sorvantik {

// The kinds of the grade matrix's columns, in their fixed order.
enum class MatrixColumnKind {
    totalAverage,
    oralAverage,
    writtenAverage,
    assessment,
    addAssessment,
    participationAverage,
    checklist,
    day
};

// One column of the grade matrix. The averages and the add column carry nothing; an assessment,
// a checklist and a day column are equal when their assessment id, checklist id or day is, so a
// renamed assessment keeps its column.
class MatrixColumn
{
public:
    static MatrixColumn totalAverage() { return MatrixColumn(MatrixColumnKind::totalAverage); }
    static MatrixColumn oralAverage() { return MatrixColumn(MatrixColumnKind::oralAverage); }
    static MatrixColumn writtenAverage() { return MatrixColumn(MatrixColumnKind::writtenAverage); }
    static MatrixColumn addAssessment() { return MatrixColumn(MatrixColumnKind::addAssessment); }
    static MatrixColumn participationAverage() { return MatrixColumn(MatrixColumnKind::participationAverage); }
    static MatrixColumn assessment(AssessmentUIModel assessment);
    static MatrixColumn checklist(ChecklistEntity checklist);
    static MatrixColumn day(CalendarDay day);

    MatrixColumnKind kind() const { return m_kind; }
    // Only for the kind that carries it.
    const AssessmentUIModel& assessment() const { return std::get<AssessmentUIModel>(m_payload); }
    const ChecklistEntity& checklist() const { return std::get<ChecklistEntity>(m_payload); }
    CalendarDay day() const { return std::get<CalendarDay>(m_payload); }

    // The header takes the grid focus (assessment, add and day columns).
    bool headerActivates() const;
    // The body cell takes the grid focus (all but the written average and the add column).
    bool bodyActivates() const;

    // The column's identity as text: "Gesamt", "Leistung(<id>)", "Checkliste(<id>)", "Tag(<day>)", …
    QString toString() const;

    friend bool operator==(const MatrixColumn& a, const MatrixColumn& b);

private:
    explicit MatrixColumn(MatrixColumnKind kind)
        : m_kind(kind)
    {
    }

    MatrixColumnKind m_kind;
    std::variant<std::monostate, AssessmentUIModel, ChecklistEntity, CalendarDay> m_payload;
};

}  // namespace sorvantik
