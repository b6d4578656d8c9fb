/*
 * Turns the inputs of a desk tile or a grid cell into one finished look, so that QML only has to
 * draw. Both entry functions choose a style, derive the day's flags through StudentDayFlags and
 * share the helpers for badges and metric. The spoken label is put together last, largely from
 * fields already set in the look. The desk tile also handles edit mode, lifting and the pool,
 * while the cell also speaks its metric and its tick.
 */
#include "app/features/students/presentation/seating/seat_tile_look.h"

#include "app/core/theme/material_icon.h"
#include "app/features/students/presentation/student_day_flags.h"
#include "packages/class_register/grades/grade_lookup.h"
#include "packages/class_register/grades/calculation/grade_value_label.h"

#include <QStringList>

namespace sorvantik {

namespace {

// The day's badges and letters; markers only on days the pupil was there.
void applyDay(SeatTileLook& look, const StudentDayFlags& flags)
{
    // An empty letter stands for "not absent"; appendDayParts() relies on that.
    look.absenceLetter = flags.absenceShortName().value_or(QString());
    look.absenceExcused = flags.isE();
    look.late = flags.isV();
    look.homework = flags.hasHW();
    look.material = flags.hasMA();
    look.note = flags.model.hasNote;
    look.showsBadgeRow = flags.hasAnyBadge();
}

void applyMetric(SeatTileLook& look, const std::optional<DeskLabel>& metric)
{
    // A label without a symbol still shows: grade "2,3" alone gives showsMetric true, that grade
    // and an empty symbol.
    look.showsMetric = metric.has_value();
    look.metricGrade = metric ? metric->grade : QString();
    look.metricSymbol = metric ? metric->symbol.value_or(QString()) : QString();
}

// The parts every seat speaks about its day, after the name and the day grade.
void appendDayParts(QStringList& parts, const SeatTileLook& look)
{
    // Reads the look and not the flags, so applyDay() must have run first. The order of these
    // checks is the order in which the parts are spoken.
    if (!look.absenceLetter.isEmpty()) {
        parts.append(QStringLiteral("Fehlt"));
    }
    if (look.late) {
        parts.append(QStringLiteral("Verspätet"));
    }
    if (look.homework) {
        parts.append(QStringLiteral("Hausaufgaben-Eintrag"));
    }
    if (look.material) {
        parts.append(QStringLiteral("Material vergessen"));
    }
    if (look.note) {
        parts.append(QStringLiteral("Notiz"));
    }
}

}  // namespace

std::optional<QString> todayParticipationText(const QList<GradeEntity>& grades, const GradingConfig& grading,
                                              DecimalSeparator separator)
{
    const std::optional<GradeEntity> grade = GradeLookup::daily(grades);
    if (!grade) {
        return std::nullopt;
    }
    return GradeValueLabel::forGrade(*grade, grading, separator);
}

SeatTileLook studentDeskLook(const DeskTileInputs& inputs)
{
    SeatTileLook look;
    // The order decides between cases that hold together. Colliding counts only while the desk is
    // lifted, and it wins over a tick; a tick wins over the plain placed and pool styles.
    if (inputs.lifted && inputs.colliding) {
        look.style = DeskStyle::collision;
    } else if (inputs.focusMode == SeatingFocusMode::customCheckbox && inputs.ticked) {
        look.style = DeskStyle::ticked;
    } else if (inputs.placed) {
        look.style = DeskStyle::placed;
    } else {
        look.style = DeskStyle::pool;
    }
    // Kept apart from the style, because a lifted, colliding desk of a ticked pupil has the
    // collision style and is still ticked.
    look.ticked = inputs.focusMode == SeatingFocusMode::customCheckbox && inputs.ticked;
    look.name = inputs.name;
    // Depends on the style, not on `placed`: a pool tile that is ticked in the checklist focus
    // gets the person icon.
    look.icon =
        look.style == DeskStyle::pool ? iconText(materialIcon<"drag_indicator">()) : iconText(materialIcon<"person">());
    look.shadow = !inputs.interacting;
    look.liftedShadow = inputs.lifted;
    // A label handed in is dropped when the plan shows no metric.
    applyMetric(look, inputs.metricShown == SeatMetric::none ? std::nullopt : inputs.metric);

    const StudentDayFlags flags = StudentDayFlags::of(inputs.day.events, inputs.day.grades, inputs.day.status);
    look.opacity = flags.dimmedOpacity(inputs.focusMode, inputs.editMode);
    look.showsRemove = inputs.editMode && inputs.canRemove;
    QStringList parts{inputs.name};
    // Edit mode shows neither the day grade nor the day's badges, so the tile does not speak them.
    if (!inputs.editMode) {
        look.dayGrade = flags.visibleGradeText(inputs.todayText).value_or(QString());
        applyDay(look, flags);
        if (!look.dayGrade.isEmpty()) {
            parts.append(QStringLiteral("Tagesnote ") + look.dayGrade);
        }
        appendDayParts(parts, look);
    }
    // Gives, for example, the name followed by ", Tagesnote 2, Verspätet"; in edit mode it is the
    // name alone.
    look.accessibleLabel = parts.join(QStringLiteral(", "));
    return look;
}

SeatTileLook seatGridCellLook(const SeatCellInputs& inputs)
{
    SeatTileLook look;
    // A tick counts only in the checklist focus; in any other focus the cell keeps the placed
    // style even if the input says ticked.
    look.ticked = inputs.focusMode == SeatingFocusMode::customCheckbox && inputs.ticked;
    look.style = look.ticked ? DeskStyle::ticked : DeskStyle::placed;
    look.name = inputs.name;
    look.shadow = false;
    // There is no metric choice among the inputs, so the caller must pass none when the plan shows
    // no metric.
    applyMetric(look, inputs.metric);
    const StudentDayFlags flags = StudentDayFlags::of(inputs.day.events, inputs.day.grades, inputs.day.status);
    // Called without an edit mode, since the grid is used only outside it.
    look.opacity = flags.dimmedOpacity(inputs.focusMode);
    look.dayGrade = flags.visibleGradeText(inputs.todayText).value_or(QString());
    applyDay(look, flags);

    QStringList parts{inputs.name};
    if (!look.dayGrade.isEmpty()) {
        parts.append(QStringLiteral("Tagesnote ") + look.dayGrade);
    }
    if (inputs.metric) {
        // Grade "2,3" with symbol "+" is spoken as "Durchschnitt 2,3 | +", without a symbol as
        // "Durchschnitt 2,3".
        parts.append(QStringLiteral("Durchschnitt ") + inputs.metric->grade
                     + (inputs.metric->symbol ? QStringLiteral(" | ") + *inputs.metric->symbol : QString()));
    }
    appendDayParts(parts, look);
    if (look.ticked) {
        parts.append(QStringLiteral("abgehakt"));
    }
    look.accessibleLabel = parts.join(QStringLiteral(", "));
    return look;
}

}  // namespace sorvantik
