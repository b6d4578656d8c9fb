/*
 * Turns a pupil's raw records into the texts and tones of statistic cards. from() does the
 * calculating once: grades go through the grade calculation, while events and daily statuses are
 * first combined into days and then counted. averageCards() and attendanceCards() only format the
 * stored result and tally, so neither changes the summary, and a change in the records needs a new
 * call of from(). The grading config and the separator are passed to averageCards() on each call
 * and are not kept here.
 */
#include "app/features/students/presentation/models/student_summary_vm.h"

#include "packages/class_register/grades/calculation/grade_calculation_service.h"
#include "packages/class_register/grades/calculation/grade_value_label.h"
#include "packages/class_register/students/student_day_read_model.h"

#include <cmath>

namespace sorvantik {

namespace {

const QString kMissing = QStringLiteral("-");

// Falls back to the dash when there is no average or the config has no exam system, because the
// exam system does the formatting.
QString averageText(const std::optional<Decimal>& value, const GradingConfig& config, DecimalSeparator separator)
{
    return value && config.examSystem ? config.examSystem->formatValue(separator, *value, 1) : kMissing;
}

// The count only decides the tone; the text is the caller's. A count of 0 is muted whatever tone
// was asked for, so 0 missing homeworks give a muted "0 x".
StatCard countCard(QString title, int count, QString value, StatTone tone)
{
    return StatCard{count > 0 ? tone : StatTone::muted, std::nullopt, std::move(title), std::move(value)};
}

}  // namespace

StudentSummaryVm StudentSummaryVm::from(const QList<GradeEntity>& grades, const QList<AssessmentEntity>& assessments,
                                        const SchoolClassEntity& schoolClass, const GradeOverrides& overrides,
                                        const SchoolYearConfig& yearConfig, const QList<StudentEventUIModel>& events,
                                        const QList<DailyStudentStatusEntity>& statuses)
{
    StudentSummaryVm summary;
    summary.result =
        GradeCalculationService::calculateGrades(grades, assessments, schoolClass.grading(), overrides, yearConfig);
    // The tally is taken from the composed days, not from the two lists, so both sources have to
    // be combined before counting.
    const StudentDays days = StudentDayReadModel::composeDays(events, statuses);
    summary.tally = StudentDayTally::of(days.values());
    return summary;
}

QList<StatCard> StudentSummaryVm::averageCards(const GradingConfig& config, DecimalSeparator separator) const
{
    QList<StatCard> cards{
        {StatTone::primary, std::nullopt, QStringLiteral("Ø Gesamt"), averageText(result.total, config, separator)},
        {StatTone::primary, std::nullopt, QStringLiteral("Ø Schriftlich"),
         averageText(result.written, config, separator)},
        {StatTone::primary, std::nullopt, QStringLiteral("Ø Mündlich"), averageText(result.oral, config, separator)},
    };
    // Starts as a dash without a second value and stays so when either system is absent or no
    // summary parts come back. Grade and symbol are therefore set together or not at all.
    StatCard participation{StatTone::primary, std::nullopt, QStringLiteral("Ø Mitarbeit"), kMissing};
    if (config.examSystem && config.participationSystem) {
        if (const auto parts = GradeValueLabel::participationSummaryParts(result, config, separator)) {
            participation.value = parts->grade;
            participation.secondValue = parts->symbol;
        }
    }
    cards.append(participation);
    return cards;
}

QList<StatCard> StudentSummaryVm::attendanceCards() const
{
    const int late = tally.late;
    StatCard lateCard =
        countCard(QStringLiteral("Verspätet"), late,
                  late > 0 ? QString::number(late) + QStringLiteral(" x") : QStringLiteral("0"), StatTone::late);
    // Minutes appear only with at least one lateness: 3 latenesses of 22.5 minutes in total give
    // "3 x" and "22 min", none gives a plain "0".
    if (late > 0) {
        // Cut, not rounded: 22.5 minutes are 22.
        lateCard.secondValue =
            QString::number(static_cast<long long>(std::trunc(tally.lateMinutes))) + QStringLiteral(" min");
    }
    return {
        countCard(QStringLiteral("Fehlt"), tally.unexcused, QString::number(tally.unexcused), StatTone::error),
        countCard(QStringLiteral("Entschuldigt"), tally.excused, QString::number(tally.excused), StatTone::excused),
        lateCard,
        countCard(QStringLiteral("HA fehlend"), tally.homeworkMissing,
                  QString::number(tally.homeworkMissing) + QStringLiteral(" x"), StatTone::homework),
        countCard(QStringLiteral("MA fehlend"), tally.materialMissing,
                  QString::number(tally.materialMissing) + QStringLiteral(" x"), StatTone::material),
    };
}

}  // namespace sorvantik
