/*
 * Turns a class's stored lists into the rows of its grade sheet. periodBuildConfig() sorts the
 * assessments and has keepPeriod() cut grades, statuses and events to the period.
 * buildClassExcel() then groups grades and day records by pupil, finds the days that need a
 * column, and writes the title, the header and one row per pupil. Only position ties a cell to its
 * heading, so headerRow() and studentRow() must append the same columns in the same order; both
 * walk the same assessment list and day set.
 */
#include "app/features/export/class_sheet.h"

#include "app/features/export/export_names.h"
#include "app/features/export/export_service.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/class_register/grades/calculation/grade_calculation_service.h"
#include "packages/class_register/grades/overrides/grade_overrides.h"
#include "packages/class_register/grades/calculation/grade_scale_resolver.h"
#include "packages/class_register/grades/calculation/grade_value_label.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/class_register/students/student_day_tally.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/text/german_order.h"
#include "packages/core/student_event_registry.h"
#include "packages/core/grading/symbol_grading_system.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <set>

namespace sorvantik {

namespace {

// Marks a missing average, participation or assessment grade. Day cells do not use it and stay
// empty instead.
const QString kNone = QStringLiteral("-");

bool isSymbolScale(const GradingSystemPtr& system)
{
    // A cast of a null pointer gives null, so an unset scale counts as numeric.
    return dynamic_cast<const SymbolGradingSystem*>(system.get()) != nullptr;
}

// Number cells with one decimal on numeric scales; the scale's own text on a symbol scale.
SheetCell averageCell(const std::optional<Decimal>& value, const GradingConfig& config, DecimalSeparator separator)
{
    if (!value) {
        return kNone;
    }
    // The exam scale decides the form of all three averages, the oral one included.
    if (isSymbolScale(config.examSystem)) {
        return config.examSystem->formatValue(separator, *value);
    }
    // Stays a Decimal so that the spreadsheet gets a number: 2.34 becomes 2.3.
    return value->rounded(1);
}

QString participationCell(const GradeResult& result, const GradingConfig& config, DecimalSeparator separator)
{
    // The cell is text even on a numeric scale, because a symbol may follow the grade: grade "2"
    // with symbol "+" reads "2 | +".
    const std::optional<ParticipationSummaryParts> parts =
        GradeValueLabel::participationSummaryParts(result, config, separator);
    if (!parts) {
        return kNone;
    }
    return parts->symbol ? parts->grade + QStringLiteral(" | ") + *parts->symbol : parts->grade;
}

// A class's grades take few distinct values: each scale's label of a value is made once (finding
// a value's option compares exact fractions, most of a workbook's time otherwise).
class GradeLabels
{
public:
    GradeLabels(const GradingConfig& grading, DecimalSeparator separator)
        : m_grading(grading)
        , m_separator(separator)
    {
    }

    // Looks the value up under its scale and asks GradeValueLabel only on a miss. A grade without
    // a value has no label, which the caller shows in its own way.
    std::optional<QString> of(const GradeEntity& grade)
    {
        if (!grade.value) {
            return std::nullopt;
        }
        // Keyed by the scale object's address, because one value can read differently on two
        // scales and their labels must not mix.
        QHash<Decimal, QString>& labels = m_byScale[GradeScaleResolver::scaleFor(grade, m_grading).get()];
        if (const auto known = labels.constFind(*grade.value); known != labels.cend()) {
            return *known;
        }
        const std::optional<QString> label = GradeValueLabel::forGrade(grade, m_grading, m_separator);
        // Only a found label is kept; a value without one is looked up again each time.
        if (label) {
            labels.insert(*grade.value, *label);
        }
        return label;
    }

private:
    // Held by reference: the configuration must outlive this object and stay unchanged, since the
    // kept labels rest on its scales.
    const GradingConfig& m_grading;
    DecimalSeparator m_separator;
    QHash<const GradingSystem*, QHash<Decimal, QString>> m_byScale;
};

// Lateness is an absence type too, so a day on which a pupil was merely late counts. A status
// holding none of these opens no day column.
bool isDayEntry(const StudentDayReadModel& day)
{
    return day.absenceType.has_value() || day.hasHomeworkRaw() || day.hasMaterialRaw();
}

}  // namespace

QString workbookPeriodLabel(int period, const Terminology& terminology)
{
    // keepPeriod() draws the same line: whatever is neither 1 nor 2 is the whole year. The two
    // must agree, or the title would name a period the rows do not cover.
    if (period == 1 || period == 2) {
        return QString::number(period) + QStringLiteral(". ") + terminology.period;
    }
    return QStringLiteral("Gesamtjahr");
}

QString dayColumnTitle(CalendarDay day)
{
    return QString::number(day.day()) + u'.' + QString::number(day.month()) + u'.';
}

Decimal roundedMinutes(double minutes)
{
    return Decimal::fromDouble(minutes).rounded(0);
}

QString dayCellText(const StudentDayReadModel& day, const std::optional<QString>& gradeLabel)
{
    // An absence hides everything else about the day, a grade and the markers included.
    if (day.isAbsent()) {
        return day.absenceType->shortName();
    }
    // Joined as it goes: one cell per pupil and day makes a list per cell costly.
    QString text;
    // Puts the separator before each part but the first: 8 minutes late, grade "2" and missing
    // homework give "V (8 Min.) · 2 · HA".
    const auto add = [&text](const QString& part) {
        if (!text.isEmpty()) {
            text += QStringLiteral(" · ");
        }
        text += part;
    };
    if (day.absenceType == AbsenceRegistry::late()) {
        // Unknown minutes count as 0. Since rounding comes before the test, 0.4 minutes also
        // becomes 0 and the cell shows the short name alone.
        const Decimal minutes = roundedMinutes(day.lateMinutes.value_or(0));
        const QString& late = AbsenceRegistry::late().shortName();
        add(minutes.sign() > 0 ? late + QStringLiteral(" (") + minutes.toString() + QStringLiteral(" Min.)") : late);
    }
    if (gradeLabel) {
        add(*gradeLabel);
    }
    if (day.hasHomeworkRaw()) {
        add(StudentEventRegistry::homeworkMissing().shortLabel);
    }
    if (day.hasMaterialRaw()) {
        add(StudentEventRegistry::materialMissing().shortLabel);
    }
    return text;
}

void keepPeriod(ExcelBuildConfig& config)
{
    const auto isMarker = [](const StudentEventEntity& event) {
        return event.eventType == StudentEventRegistry::homeworkMissing()
               || event.eventType == StudentEventRegistry::materialMissing();
    };
    // Runs before the period is looked at, so events of other types are dropped from a whole-year
    // sheet as well.
    config.events.removeIf([&](const StudentEventEntity& event) { return !isMarker(event); });
    if (config.period != 1 && config.period != 2) {
        return;
    }
    const int period = config.period;
    const SchoolYearConfig& year = config.yearConfig;
    // A grade tells its half-year itself, while statuses and events are placed by their date.
    // Overrides are left alone here; studentRow() picks them by period.
    config.grades.removeIf([&](const GradeEntity& grade) { return grade.semesterIn(year) != period; });
    config.statuses.removeIf(
        [&](const DailyStudentStatusEntity& status) { return year.semesterOf(status.date) != period; });
    config.events.removeIf([&](const StudentEventEntity& event) { return year.semesterOf(event.date) != period; });
}

namespace {

// "Last, First" in German order; pupils of one name by id, so the rows keep their order.
QList<StudentUIModel> sortedStudents(const QList<StudentEntity>& entities)
{
    QList<StudentUIModel> students;
    students.reserve(entities.size());
    for (const StudentEntity& student : entities) {
        students.append(StudentUIModel(student));
    }
    std::sort(students.begin(), students.end(), [](const StudentUIModel& a, const StudentUIModel& b) {
        const int byName = germanCompare(a.displayName(), b.displayName());
        return byName != 0 ? byName < 0 : a.student().id < b.student().id;
    });
    return students;
}

// Every day with a day grade or a day entry of some pupil, ascending.
std::set<CalendarDay> dayColumnsOf(const QList<GradeEntity>& grades,
                                   const InsertionOrderedMap<QString, StudentDays>& daysByStudent)
{
    // The set sorts the days and merges equal ones, so pupils with entries on the same day share
    // one column.
    std::set<CalendarDay> dayColumns;
    for (const GradeEntity& grade : grades) {
        // Other grades are left out, as an assessment's grades stand in that assessment's own
        // column.
        if (grade.isDaily()) {
            dayColumns.insert(grade.date);
        }
    }
    for (const auto& [studentId, days] : daysByStudent) {
        for (const auto& [day, model] : days) {
            if (isDayEntry(model)) {
                dayColumns.insert(day);
            }
        }
    }
    return dayColumns;
}

QList<SheetCell> headerRow(const ExcelBuildConfig& config, const std::set<CalendarDay>& dayColumns)
{
    // Four columns come first, then one per assessment, seven fixed ones and one per day. Two
    // assessments and three days make 4 + 2 + 7 + 3 = 16, the length studentRow() must reach too.
    QList<SheetCell> header{QStringLiteral("Name"), QStringLiteral("Ø Gesamt"), QStringLiteral("Ø Mündlich"),
                            QStringLiteral("Ø Schriftlich")};
    for (const AssessmentEntity& assessment : config.assessments) {
        header.append(assessment.name);
    }
    const QString& late = AbsenceRegistry::late().shortName();
    header << QStringLiteral("Ø Mitarbeit") << AbsenceRegistry::unexcused().shortName()
           << AbsenceRegistry::excused().shortName() << late << late + QStringLiteral("-Min.")
           << StudentEventRegistry::homeworkMissing().shortLabel << StudentEventRegistry::materialMissing().shortLabel;
    for (const CalendarDay day : dayColumns) {
        header.append(dayColumnTitle(day));
    }
    return header;
}

// The pupil's absences, late minutes and missing homework and material, counted over the period.
void appendDayCounts(QList<SheetCell>& row, const QList<StudentDayReadModel>& dayModels)
{
    const StudentDayTally tally = StudentDayTally::of(dayModels);
    Decimal lateMinutes;
    for (const StudentDayReadModel& day : dayModels) {
        if (day.absenceType == AbsenceRegistry::late()) {
            // Summed unrounded and rounded once at the end. Three days of 2.5 minutes make 7.5 and
            // so 8 here, although each day's cell shows 3.
            lateMinutes += Decimal::fromDouble(day.lateMinutes.value_or(0));
        }
    }
    // The order follows the headings: unexcused, excused, late. Wrapping the counts in Decimal
    // makes them number cells.
    for (const int count : {tally.unexcused, tally.excused, tally.late}) {
        row.append(Decimal(count));
    }
    row.append(lateMinutes.rounded(0));
    row.append(Decimal(tally.homeworkMissing));
    row.append(Decimal(tally.materialMissing));
}

// One pupil's row: averages, assessment grades, participation, the day counts and each day's cell.
QList<SheetCell> studentRow(const ExcelBuildConfig& config, const GradingConfig& grading, GradeLabels& labels,
                            const StudentUIModel& model, const QList<GradeEntity>& grades, const StudentDays* days,
                            const std::set<CalendarDay>& dayColumns)
{
    const DecimalSeparator separator = config.separator;
    const QString& id = model.student().id;
    // The grades are already those of the period, but the overrides are still the whole class's,
    // so those of this pupil and period are chosen here.
    const GradeResult result = GradeCalculationService::calculateGrades(
        grades, config.assessments, grading, GradeOverrides::forStudent(config.overrides, config.period, id),
        config.yearConfig);
    QList<SheetCell> row{model.displayName(), averageCell(result.total, grading, separator),
                         averageCell(result.oral, grading, separator), averageCell(result.written, grading, separator)};

    // Both maps point into the caller's grade list, which must stay alive and unchanged until the
    // row is done.
    QHash<QString, const GradeEntity*> byAssessment;
    std::map<CalendarDay, const GradeEntity*> dayGrades;
    for (const GradeEntity& grade : grades) {
        // Repeats are settled differently: insert() replaces, so the last grade of an assessment
        // wins, whereas emplace() keeps what is there, so the first grade of a day wins.
        if (grade.assessmentId) {
            byAssessment.insert(*grade.assessmentId, &grade);
        } else {
            dayGrades.emplace(grade.date, &grade);
        }
    }
    for (const AssessmentEntity& assessment : config.assessments) {
        // Null for an assessment the pupil has no grade in. As the columns cover the whole year, a
        // half-year sheet also shows "-" where the grades belong to the other half.
        const GradeEntity* grade = byAssessment.value(assessment.id);
        const std::optional<QString> label = grade != nullptr ? labels.of(*grade) : std::nullopt;
        row.append(label.value_or(kNone));
    }
    row.append(participationCell(result, grading, separator));
    appendDayCounts(row, days != nullptr ? days->values() : QList<StudentDayReadModel>());

    // Stands in for a day without a record, so that dayCellText() has something to read and only a
    // grade can fill the cell. It is declared outside the loop because dayModel may refer to it.
    const StudentDayReadModel noEntry;
    for (const CalendarDay day : dayColumns) {
        const StudentDayReadModel* entry = days != nullptr ? days->find(day) : nullptr;
        const StudentDayReadModel& dayModel = entry != nullptr ? *entry : noEntry;
        std::optional<QString> gradeLabel;
        if (const auto found = dayGrades.find(day); found != dayGrades.end()) {
            gradeLabel = labels.of(*found->second);
        }
        row.append(dayCellText(dayModel, gradeLabel));
    }
    return row;
}

}  // namespace

// The order of the appends matters: ClassSheet::titleRow and headerRow name rows 0 and 1, and the
// pupils follow.
ClassSheet ExportService::buildClassExcel(const ExcelBuildConfig& config)
{
    const SchoolClassEntity& schoolClass = config.schoolClass;
    // A local copy that lives until the sheet is returned, as GradeLabels keeps a reference to it.
    const GradingConfig grading = schoolClass.grading();
    // Each pupil's list made at its size at once: growing them copied every grade again.
    QHash<QString, qsizetype> gradeCounts;
    for (const GradeEntity& grade : config.grades) {
        ++gradeCounts[grade.studentId];
    }
    QHash<QString, QList<GradeEntity>> gradesByStudent;
    for (const GradeEntity& grade : config.grades) {
        QList<GradeEntity>& list = gradesByStudent[grade.studentId];
        // True only at a pupil's first grade, so the space is reserved once per list.
        if (list.isEmpty()) {
            list.reserve(gradeCounts.value(grade.studentId));
        }
        list.append(grade);
    }
    const auto daysByStudent =
        StudentDayReadModel::composeByStudent(StudentEventUIModel::listOf(config.events), config.statuses);
    const std::set<CalendarDay> dayColumns = dayColumnsOf(config.grades, daysByStudent);

    ClassSheet sheet;
    // Only the tab's name is fitted to the format's limits; the title row below shows the class
    // title in full.
    sheet.name = exportSheetName(classTitle(schoolClass));
    sheet.rows.append({QStringLiteral("Klasse ") + classTitle(schoolClass) + QStringLiteral(" – ")
                       + workbookPeriodLabel(config.period, config.terminology)});
    sheet.rows.append(headerRow(config, dayColumns));
    // Shared by all pupils, so a label made for one serves the next.
    GradeLabels labels(grading, config.separator);
    // The pupil list decides the rows: grades or day records of a pupil who is not in it get none.
    for (const StudentUIModel& model : sortedStudents(config.students)) {
        const QString& id = model.student().id;
        // A pupil without grades gets an empty list and one without day records a null pointer;
        // studentRow() accepts both. The list returned by value() lasts until the call ends, which
        // covers the pointers taken into it.
        sheet.rows.append(
            studentRow(config, grading, labels, model, gradesByStudent.value(id), daysByStudent.find(id), dayColumns));
    }
    return sheet;
}

ExcelBuildConfig periodBuildConfig(SchoolClassEntity schoolClass, ClassExportData lists, int period,
                                   SchoolYearConfig yearConfig, DecimalSeparator separator, Terminology terminology)
{
    // Must be stable: assessments of one date keep the order they were read in. This order becomes
    // that of the assessment columns.
    std::stable_sort(lists.assessments.begin(), lists.assessments.end(),
                     [](const AssessmentEntity& a, const AssessmentEntity& b) { return a.date < b.date; });
    // Filled by position in the order of ExcelBuildConfig's fields, which differs from that of
    // ClassExportData: assessments come after events here.
    ExcelBuildConfig config{std::move(schoolClass),
                            std::move(lists.students),
                            std::move(lists.grades),
                            std::move(lists.overrides),
                            std::move(lists.statuses),
                            std::move(lists.events),
                            std::move(lists.assessments),
                            period,
                            yearConfig,
                            separator,
                            std::move(terminology)};
    // Comes last because it reads the period and the school year from the finished configuration.
    keepPeriod(config);
    return config;
}

}  // namespace sorvantik
