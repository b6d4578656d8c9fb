/*
 * Turns one grid position into plain values for drawing and for a spoken label: body cells from a
 * pupil's row and the column, headers from the column without a pupil. Both entry points switch on
 * the column kind, fill a fresh value and keep nothing between calls. The four average columns
 * share one helper, the only place where a result error changes a cell. Spoken texts with a grade
 * end in spokenWith, either directly or through spokenLabel, which first maps a lone "-" to no
 * grade.
 */
#include "app/features/grades/presentation/matrix/matrix_cells.h"

#include "app/core/result/error_text.h"
#include "app/core/utils/dates/date_helper.h"

namespace sorvantik {

namespace {

// Builds the cell of an average column. `kind` names the override the average can carry; without
// one the cell is not focusable and never counts as manual. The ground is chosen before the error
// check, so an overridden average keeps its "override" ground even while it shows a warning.
MatrixCell average(const MatrixRowModel& row, const QString& name, const QString& what, const QString& text,
                   std::optional<GradeOverrideKind> kind, bool primary, const std::exception_ptr& resultError)
{
    MatrixCell cell;
    const QString prefix = name + QStringLiteral(", ") + what;
    cell.focusable = kind.has_value();
    // `kind` is tested first because dereferencing an empty optional is undefined.
    const bool manual = kind && row.isManual(*kind);
    cell.ground = manual ? QStringLiteral("override") : QStringLiteral("surface");
    // Returns before the text is set, so a failed result shows no value and the label speaks the
    // error instead of a grade.
    if (resultError) {
        cell.kind = QStringLiteral("warning");
        cell.tone = QStringLiteral("error");
        cell.spoken = prefix + QStringLiteral(", ") + describeError(resultError);
        return cell;
    }
    cell.kind = QStringLiteral("value");
    cell.text = text;
    // A manual override takes away the primary tone: an overridden total average is "normal" on
    // the "override" ground, a calculated one "primary" on "surface".
    cell.tone = primary && !manual ? QStringLiteral("primary") : QStringLiteral("normal");
    cell.spoken = MatrixCells::spokenLabel(prefix, cell.text, {}, false, false, false, false);
    return cell;
}

}  // namespace

QString MatrixCells::spokenLabel(const QString& prefix, const QString& text, const QString& secondText, bool late,
                                 bool homework, bool material, bool note)
{
    // The "-" test runs on the joined value: "-" alone is spoken as "keine Note", while "-" with a
    // second text "+" stays "- | +".
    const QString value = secondText.isEmpty() ? text : text + QStringLiteral(" | ") + secondText;
    return spokenWith(prefix, value == QStringLiteral("-") ? QString() : value, late, homework, material, note);
}

// Takes the value literally, so only an empty one becomes "keine Note". The marks follow in fixed
// order: prefix "Anna", value "2", late and note give "Anna, 2, Verspätet, Notiz".
QString MatrixCells::spokenWith(const QString& prefix, const QString& value, bool late, bool homework, bool material,
                                bool note)
{
    QStringList parts{prefix};
    parts.append(value.isEmpty() ? QStringLiteral("keine Note") : value);
    if (late) {
        parts.append(QStringLiteral("Verspätet"));
    }
    if (homework) {
        parts.append(QStringLiteral("Hausaufgaben-Eintrag"));
    }
    if (material) {
        parts.append(QStringLiteral("Material vergessen"));
    }
    if (note) {
        parts.append(QStringLiteral("Notiz"));
    }
    return parts.join(QStringLiteral(", "));
}

// `today` matters only to day columns, `ticked` only to checklist columns and `resultError` only
// to averages; the other kinds ignore them.
MatrixCell MatrixCells::body(const MatrixColumn& column, const MatrixRowModel& row, const QString& studentName,
                             CalendarDay today, bool ticked, const std::exception_ptr& resultError)
{
    switch (column.kind()) {
    case MatrixColumnKind::totalAverage:
        return average(row, studentName, QStringLiteral("Durchschnitt gesamt"), row.totalAverage(),
                       GradeOverrideKind::total, true, resultError);
    case MatrixColumnKind::oralAverage:
        return average(row, studentName, QStringLiteral("Durchschnitt mündlich"), row.oralAverage(),
                       GradeOverrideKind::oral, false, resultError);
    case MatrixColumnKind::writtenAverage:
        // No override kind is passed, which makes this the one average cell that cannot take the
        // focus.
        return average(row, studentName, QStringLiteral("Durchschnitt schriftlich"), row.writtenAverage(), std::nullopt,
                       false, resultError);
    case MatrixColumnKind::participationAverage: {
        const std::optional<ParticipationSummaryParts> parts = row.participation();
        MatrixCell cell =
            average(row, studentName, QStringLiteral("Durchschnitt Mitarbeit"),
                    parts ? parts->grade : QStringLiteral("-"), GradeOverrideKind::participation, false, resultError);
        // The helper knows a single text, so the symbol is added afterwards and the label built
        // again with both. On an error this is skipped, as it would overwrite the spoken error
        // with a grade.
        if (!resultError && parts && parts->symbol) {
            cell.secondText = *parts->symbol;
            cell.spoken = spokenLabel(studentName + QStringLiteral(", Durchschnitt Mitarbeit"), cell.text,
                                      cell.secondText, false, false, false, false);
        }
        return cell;
    }
    case MatrixColumnKind::assessment: {
        MatrixCell cell;
        cell.kind = QStringLiteral("value");
        cell.text = row.assessmentValue(column.assessment().entity());
        cell.tone = QStringLiteral("normal");
        cell.ground = QStringLiteral("none");
        cell.focusable = true;
        cell.spoken = spokenLabel(studentName + QStringLiteral(", ") + column.assessment().name(), cell.text, {}, false,
                                  false, false, false);
        return cell;
    }
    case MatrixColumnKind::addAssessment: {
        MatrixCell cell;
        cell.kind = QStringLiteral("filler");
        cell.ground = QStringLiteral("low");
        return cell;
    }
    case MatrixColumnKind::checklist: {
        MatrixCell cell;
        cell.kind = QStringLiteral("check");
        // The tick travels only in `checked`; the spoken text names just the pupil and the list.
        cell.checked = ticked;
        cell.ground = QStringLiteral("none");
        cell.focusable = true;
        cell.spoken = studentName + QStringLiteral(", ") + column.checklist().name;
        return cell;
    }
    case MatrixColumnKind::day: {
        const MatrixDayCell day = row.day(column.day());
        MatrixCell cell;
        cell.kind = QStringLiteral("value");
        cell.text = day.label;
        cell.late = day.isLate;
        cell.homework = day.homeworkMissing;
        cell.material = day.materialMissing;
        cell.note = day.hasNote;
        // An absence decides the tone ahead of participation, so a day with both is still
        // "excused" or "error". "dim" is left for days with neither.
        if (day.absence) {
            cell.tone = day.absence->excused() ? QStringLiteral("excused") : QStringLiteral("error");
        } else {
            cell.tone = day.hasParticipation ? QStringLiteral("normal") : QStringLiteral("dim");
        }
        cell.ground = column.day() == today ? QStringLiteral("today") : QStringLiteral("none");
        cell.focusable = true;
        // The label is empty without a grade: a "-" here is the grade of a symbol scale.
        cell.spoken = spokenWith(studentName + QStringLiteral(", ") + DateHelper::formatDate(column.day()), cell.text,
                                 cell.late, cell.homework, cell.material, cell.note);
        return cell;
    }
    }
    // Every case above returns, so only a value outside the listed kinds gets here and yields a
    // default cell.
    return {};
}

MatrixHeader MatrixCells::header(const MatrixColumn& column, CalendarDay today, DecimalSeparator separator)
{
    MatrixHeader header;
    header.kind = QStringLiteral("plain");
    header.tone = QStringLiteral("normal");
    // Whether a header takes the focus is the column's own answer, asked once here; no case below
    // changes it.
    header.focusable = column.headerActivates();
    // Captures `header` by reference and uses one string for the text, the tooltip and the label;
    // the cases that need these to differ set them one by one.
    const auto plain = [&header](const QString& text) {
        header.text = text;
        header.tooltip = text;
        header.spoken = text;
    };
    switch (column.kind()) {
    case MatrixColumnKind::totalAverage:
        plain(QStringLiteral("Ø Gesamt"));
        header.tone = QStringLiteral("primary");
        break;
    case MatrixColumnKind::oralAverage:
        plain(QStringLiteral("Ø Mündlich"));
        break;
    case MatrixColumnKind::writtenAverage:
        plain(QStringLiteral("Ø Schriftlich"));
        break;
    case MatrixColumnKind::participationAverage:
        plain(QStringLiteral("Ø Mitarbeit"));
        break;
    case MatrixColumnKind::checklist:
        plain(column.checklist().name);
        break;
    case MatrixColumnKind::assessment: {
        const AssessmentEntity& assessment = column.assessment().entity();
        header.kind = QStringLiteral("assessment");
        header.text = assessment.name;
        header.tooltip = assessment.name;
        header.spoken = QStringLiteral("Leistung ") + assessment.name + QStringLiteral(" bearbeiten");
        // A weight of exactly 1 gets no badge; any other is written after an "x" with the caller's
        // decimal separator.
        if (assessment.weight != Decimal(1)) {
            header.badge = QStringLiteral("x") + separator.renderTrimmed(assessment.weight);
        }
        break;
    }
    case MatrixColumnKind::addAssessment:
        header.kind = QStringLiteral("add");
        header.tone = QStringLiteral("primary");
        // The text stays unset for this kind, so the spoken label alone carries the wording.
        header.spoken = QStringLiteral("Leistung hinzufügen");
        break;
    case MatrixColumnKind::day: {
        const CalendarDay day = column.day();
        const QString date = DateHelper::formatDate(day);
        header.kind = QStringLiteral("day");
        // The short form leaves out the year: day 3 of month 2 gives "3.2.". The tooltip and the
        // label use the date from DateHelper instead.
        header.text = QString::number(day.day()) + u'.' + QString::number(day.month()) + u'.';
        header.tooltip = QStringLiteral("Schnellbewerten am ") + date;
        header.spoken = QStringLiteral("Schnellbewerten für ") + date + QStringLiteral(" öffnen");
        header.today = day == today;
        header.tone = header.today ? QStringLiteral("primary") : QStringLiteral("normal");
        break;
    }
    }
    return header;
}

}  // namespace sorvantik
