/*
 * Builds the matrix columns that carry data, decides by kind which columns take the focus, and
 * gives each column an identity as text and for comparison. The factories set the kind and the
 * payload together, which is what lets the typed getters read the variant with std::get; that call
 * throws std::bad_variant_access for a payload the column does not hold. toString and operator==
 * therefore settle the kind before they touch a payload.
 */
#include "app/features/grades/presentation/matrix/matrix_column.h"

namespace sorvantik {

MatrixColumn MatrixColumn::assessment(AssessmentUIModel assessment)
{
    MatrixColumn column(MatrixColumnKind::assessment);
    column.m_payload = std::move(assessment);
    return column;
}

MatrixColumn MatrixColumn::checklist(ChecklistEntity checklist)
{
    MatrixColumn column(MatrixColumnKind::checklist);
    column.m_payload = std::move(checklist);
    return column;
}

MatrixColumn MatrixColumn::day(CalendarDay day)
{
    MatrixColumn column(MatrixColumnKind::day);
    column.m_payload = day;
    return column;
}

bool MatrixColumn::headerActivates() const
{
    return m_kind == MatrixColumnKind::assessment || m_kind == MatrixColumnKind::addAssessment
           || m_kind == MatrixColumnKind::day;
}

// The total, oral and participation averages and the checklists take the focus in the body only,
// the add column in its header only, and the written average in neither.
bool MatrixColumn::bodyActivates() const
{
    return m_kind != MatrixColumnKind::writtenAverage && m_kind != MatrixColumnKind::addAssessment;
}

QString MatrixColumn::toString() const
{
    switch (m_kind) {
    case MatrixColumnKind::totalAverage:
        return QStringLiteral("Gesamt");
    case MatrixColumnKind::oralAverage:
        return QStringLiteral("Muendlich");
    case MatrixColumnKind::writtenAverage:
        return QStringLiteral("Schriftlich");
    case MatrixColumnKind::assessment:
        return QStringLiteral("Leistung(") + assessment().entity().id + u')';
    case MatrixColumnKind::addAssessment:
        return QStringLiteral("Neu");
    case MatrixColumnKind::participationAverage:
        return QStringLiteral("Mitarbeit");
    case MatrixColumnKind::checklist:
        return QStringLiteral("Checkliste(") + checklist().id + u')';
    case MatrixColumnKind::day:
        return QStringLiteral("Tag(") + day().toIso() + u')';
    }
    return {};
}

bool operator==(const MatrixColumn& a, const MatrixColumn& b)
{
    // Once the kinds are equal, b is known to hold the same payload type as a, so the getters
    // below cannot throw for either.
    if (a.m_kind != b.m_kind) {
        return false;
    }
    switch (a.m_kind) {
    case MatrixColumnKind::assessment:
        return a.assessment().entity().id == b.assessment().entity().id;
    case MatrixColumnKind::checklist:
        return a.checklist().id == b.checklist().id;
    case MatrixColumnKind::day:
        return a.day() == b.day();
    default:
        return true;
    }
}

}  // namespace sorvantik
