/*
 * Lays the matrix columns out from left to right and answers scroll questions on that layout.
 * build fills three parallel lists through append, and the lookups by position rely on the offsets
 * growing with the index. The scroll methods combine columnAt, which turns an x into a column,
 * with indexOf, which finds a column again by identity after a rebuild. They only compute offsets;
 * applying them is left to the caller.
 */
#include "app/features/grades/presentation/matrix/matrix_columns.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

MatrixColumns MatrixColumns::build(const QList<ChecklistEntity>& checklists, const QList<CalendarDay>& dates,
                                   const QList<AssessmentUIModel>& assessments, const MatrixColumnWidths& widths)
{
    MatrixColumns result;
    result.append(MatrixColumn::totalAverage(), widths.averageWidth);
    result.append(MatrixColumn::oralAverage(), widths.averageWidth);
    result.append(MatrixColumn::writtenAverage(), widths.averageWidth);
    for (const AssessmentUIModel& assessment : assessments) {
        result.append(MatrixColumn::assessment(assessment), widths.getAssessmentWidth(assessment.entity().id));
    }
    result.append(MatrixColumn::addAssessment(), widths.addWidth);
    result.append(MatrixColumn::participationAverage(), widths.participationWidth);
    for (const ChecklistEntity& checklist : checklists) {
        result.append(MatrixColumn::checklist(checklist), widths.getCustomColumnWidth(checklist.id));
    }
    for (const CalendarDay day : dates) {
        result.append(MatrixColumn::day(day), widths.dayWidth);
    }
    return result;
}

void MatrixColumns::append(MatrixColumn column, double width)
{
    // The offset has to be taken before the new width is appended, since it is the right edge of
    // the column that was last so far: widths 70, 70, 90 give offsets 0, 70, 140.
    m_offsets.append(m_columns.isEmpty() ? 0.0 : m_offsets.last() + m_widths.last());
    m_columns.append(std::move(column));
    m_widths.append(width);
}

double MatrixColumns::totalWidth() const
{
    return m_columns.isEmpty() ? 0.0 : m_offsets.last() + m_widths.last();
}

int MatrixColumns::indexOf(const MatrixColumn& column) const
{
    return int(m_columns.indexOf(column));
}

int MatrixColumns::columnAt(double x) const
{
    if (m_offsets.isEmpty()) {
        return -1;
    }
    // upper_bound finds the first offset beyond x, and the column before it is the one wanted.
    // With offsets 0, 70, 140 an x of 70 gives column 1, an x of −5 is raised to 0, and an x past
    // the right end gives the last column.
    const auto after = std::upper_bound(m_offsets.cbegin(), m_offsets.cend(), x);
    return std::max(0, int(after - m_offsets.cbegin()) - 1);
}

std::optional<int> MatrixColumns::entryDayIndex(CalendarDay today) const
{
    int firstDay = -1;
    for (int i = 0; i < size(); ++i) {
        if (m_columns[i].kind() == MatrixColumnKind::day) {
            firstDay = i;
            break;
        }
    }
    if (firstDay < 0) {
        return std::nullopt;
    }
    // Takes the first day that is not before today, which is the nearest one only if the dates
    // given to build ascend.
    for (int i = firstDay; i < size(); ++i) {
        if (m_columns[i].kind() == MatrixColumnKind::day && !m_columns[i].day().isBefore(today)) {
            return i;
        }
    }
    // build appends the days last, so the final column is the last day; a column kind placed after
    // the days would break this.
    return size() - 1;
}

ColumnRange MatrixColumns::visibleRange(int overscan, double x, double viewportWidth) const
{
    if (m_columns.isEmpty()) {
        return {};
    }
    const int first = columnAt(x);
    const int last = columnAt(x + viewportWidth);
    // The clamp keeps the overscan inside the list: of 10 columns with 2 to 5 in view, an overscan
    // of 3 gives 0 to 8.
    return {std::clamp(first - overscan, 0, size() - 1), std::clamp(last + overscan, 0, size() - 1)};
}

double MatrixColumns::initialScrollOffset(CalendarDay today, double viewportWidth) const
{
    const std::optional<int> entry = entryDayIndex(today);
    if (!entry) {
        return 0;
    }
    // An entry column ending at 900 in a viewport of 600 gives 300; one ending at 500 would give
    // −100 and is raised to 0.
    return std::max(0.0, offsetAt(*entry) + widthAt(*entry) - viewportWidth);
}

std::optional<double> MatrixColumns::anchoredOffset(const MatrixColumns& before, double x) const
{
    if (before.isEmpty() || before == *this) {
        return std::nullopt;
    }
    const int anchor = before.columnAt(x);
    const int now = indexOf(before[anchor]);
    if (now < 0) {
        return std::nullopt;
    }
    // Keeps the distance between x and the anchor's left edge. If x was 230 in a column at 200 and
    // that column now starts at 270, the target is 300.
    const double target = offsetAt(now) + (x - before.offsetAt(anchor));
    if (std::abs(target - x) < 0.5) {
        return std::nullopt;
    }
    return target;
}

std::optional<double> MatrixColumns::revealColumn(int index, double p, double viewportWidth) const
{
    if (index < 0 || index >= size()) {
        return std::nullopt;
    }
    const double start = offsetAt(index);
    const double end = start + widthAt(index);
    if (start < p) {
        return start;
    }
    if (end > p + viewportWidth) {
        return end - viewportWidth;
    }
    return std::nullopt;
}

}  // namespace sorvantik
