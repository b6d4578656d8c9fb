/*
 * Sorts the data of one student into a row once, then answers the texts and flags of its cells
 * from that. derive filters the grades by semester and indexes statuses and markers by epoch day;
 * the other methods only read what it stored. Only the overrides are picked by studentId, so the
 * grades, statuses and events passed in must already belong to that student.
 */
#include "packages/class_register/grades/matrix_row_model.h"

#include "packages/class_register/grades/grade_lookup.h"
#include "packages/class_register/students/absence_registry.h"

namespace sorvantik {

MatrixRowModel MatrixRowModel::derive(const QList<StudentEventEntity>& events, const QList<GradeUIModel>& grades,
                                      const QList<GradeOverrideEntity>& overrides, std::optional<GradeResult> result,
                                      SchoolClassEntity schoolClass, int semesterFilter, DecimalSeparator separator,
                                      const QList<DailyStudentStatusEntity>& statuses, const QString& studentId,
                                      const SchoolYearConfig& yearConfig)
{
    MatrixRowModel row;
    row.m_schoolClass = std::move(schoolClass);
    row.m_separator = separator;
    row.m_result = std::move(result);
    row.m_overrides = GradeOverrides::forStudent(overrides, semesterFilter, studentId);
    for (const GradeUIModel& grade : grades) {
        // A grade without a stored semester is placed by its date, so with filter 2 a daily grade
        // dated in semester 1 is dropped.
        if (semesterFilter == 0 || grade.semesterIn(yearConfig) == semesterFilter) {
            row.m_grades.append(grade);
        }
    }
    // Statuses and events are kept for all semesters; the filter does not touch them.
    for (const DailyStudentStatusEntity& status : statuses) {
        const auto found = row.m_statusByDay.constFind(status.date.epochDays());
        // The list may come in any order: a status updated at 10:00 stays when one from 9:00
        // follows for the same day, and gives way to one from 11:00.
        if (found == row.m_statusByDay.cend() || status.updatedAt.isAfter(found->updatedAt)) {
            row.m_statusByDay.insert(status.date.epochDays(), status);
        }
    }
    for (const StudentEventEntity& event : events) {
        // Creates the empty list at the first event of a day. Two events of the same type on that
        // day leave one marker.
        QList<StudentEventType>& markers = row.m_markersByDay[event.date.epochDays()];
        if (!markers.contains(event.eventType)) {
            markers.append(event.eventType);
        }
    }
    return row;
}

// The member pointer chooses which average is read. The tests run in this order so that neither
// the result nor the field is dereferenced while empty.
QString MatrixRowModel::average(const std::optional<Decimal> GradeResult::*field) const
{
    if (!m_result || !((*m_result).*field) || !m_schoolClass.examGradingSystem) {
        return QStringLiteral("-");
    }
    return m_schoolClass.examGradingSystem->formatValue(m_separator, *((*m_result).*field), 1);
}

QString MatrixRowModel::writtenAverage() const
{
    return average(&GradeResult::written);
}

QString MatrixRowModel::oralAverage() const
{
    return average(&GradeResult::oral);
}

QString MatrixRowModel::totalAverage() const
{
    return average(&GradeResult::total);
}

std::optional<ParticipationSummaryParts> MatrixRowModel::participation() const
{
    return GradeValueLabel::participationSummaryParts(m_result, m_schoolClass.grading(), m_separator);
}

bool MatrixRowModel::isManual(GradeOverrideKind kind) const
{
    return m_result && m_result->overriddenKinds.contains(kind);
}

// Searches only the grades kept by derive, so a grade outside the semester in view is not found.
// Daily grades have no assessment id and never match.
std::optional<GradeUIModel> MatrixRowModel::assessmentGrade(const AssessmentEntity& assessment) const
{
    for (const GradeUIModel& grade : m_grades) {
        if (grade.entity().assessmentId == assessment.id) {
            return grade;
        }
    }
    return std::nullopt;
}

QString MatrixRowModel::assessmentValue(const AssessmentEntity& assessment) const
{
    const std::optional<GradeUIModel> grade = assessmentGrade(assessment);
    // A grade that holds only a note reads as "-" here, the same as no grade.
    if (!grade || !grade->value()) {
        return QStringLiteral("-");
    }
    return GradeValueLabel::forGrade(grade->entity(), m_schoolClass.grading(), m_separator)
        .value_or(QStringLiteral("-"));
}

// Builds the cell in order of rank: an absence hides markers and participation, and a
// participation is shown only on a day without absence.
MatrixDayCell MatrixRowModel::day(CalendarDay day) const
{
    MatrixDayCell cell;
    for (const GradeUIModel& grade : m_grades) {
        if (grade.isDailyParticipation() && grade.entity().date == day) {
            cell.dailyGrades.append(grade.entity());
        }
    }
    // Runs before the absence is looked at, so two daily grades throw on an absent day too.
    const std::optional<GradeEntity> participation = GradeLookup::dailyOn(cell.dailyGrades, day);
    const QList<StudentEventType> markers = m_markersByDay.value(day.epochDays());
    const auto status = m_statusByDay.constFind(day.epochDays());
    const std::optional<AbsenceType> absence = status == m_statusByDay.cend() ? std::nullopt : status->absenceType;
    // Being late is not an absence here: such a day sets isLate and still shows its markers and
    // grade.
    const bool absent = absence && (*absence == AbsenceRegistry::unexcused() || *absence == AbsenceRegistry::excused());
    // Set before the early return below, so an absent day still shows that it has a note.
    cell.hasNote = std::any_of(cell.dailyGrades.begin(), cell.dailyGrades.end(),
                               [](const GradeEntity& grade) { return grade.note && !grade.note->isEmpty(); });
    cell.isLate = absence && *absence == AbsenceRegistry::late();
    // On an excused day with a stored grade the label is the absence letter and hasParticipation
    // stays false, yet dailyGrades still holds the grade.
    if (absent) {
        cell.absence = absence;
        cell.label = absence->shortName();
        return cell;
    }
    cell.homeworkMissing = markers.contains(StudentEventRegistry::homeworkMissing());
    cell.materialMissing = markers.contains(StudentEventRegistry::materialMissing());
    if (!participation) {
        return cell;
    }
    // True also for a participation with only a note; its label then stays empty, and this flag
    // sets it apart from an empty day.
    cell.hasParticipation = true;
    cell.label =
        participation->value
            ? GradeValueLabel::forGrade(*participation, m_schoolClass.grading(), m_separator).value_or(QString())
            : QString();
    return cell;
}

}  // namespace sorvantik
