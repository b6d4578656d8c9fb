/*
 * Decides which entries the lesson menu shows, in which order and with which words, from plain
 * values alone; it opens and writes nothing. The first three entries depend on registered pages,
 * the parallel lesson on a selectable period, and all entries after that on a stored lesson.
 * Merge, split and remove carry in target the lesson their command works on, and the menu
 * dereferences it without a check.
 */
#include "app/features/timetable/presentation/dialogs/schedule_menu_entries.h"

#include "app/core/theme/material_icon.h"
#include "packages/timetable/merge_pair.h"
#include "packages/timetable/split_plan.h"

namespace sorvantik {

namespace {

QString mergeTitle(const ScheduleEntity& other)
{
    return QStringLiteral("Mit der ") + lessonPeriodsLabel(other) + QStringLiteral(" Stunde zusammenfassen");
}

// Spans both lessons: a pair that starts in period 3 and ends in period 5 reads "Eine Einheit von
// der 3. bis zur 5. Stunde".
QString unitSubtitle(const MergePair& pair)
{
    return QStringLiteral("Eine Einheit von der ") + QString::number(pair.first.period) + QStringLiteral(". bis zur ")
           + QString::number(pair.lastPeriod()) + QStringLiteral(". Stunde");
}

}  // namespace

QString scheduleMenuTitle(const QString& className, int period)
{
    return className + QStringLiteral("\n(") + QString::number(period) + QStringLiteral(". Stunde)");
}

QString lessonPeriodsLabel(const ScheduleEntity& lesson)
{
    // A duration of 0 or less is labelled like a single period, so the range form starts at 2.
    if (lesson.duration <= 1) {
        return QString::number(lesson.period) + u'.';
    }
    return QString::number(lesson.period) + QStringLiteral(".–") + QString::number(lesson.lastPeriod()) + u'.';
}

QList<ScheduleMenuEntry> scheduleMenuEntries(const ScheduleMenuInputs& inputs)
{
    QList<ScheduleMenuEntry> entries;
    if (inputs.quickGradingPage) {
        entries.append({ScheduleMenuAction::quickGrading,
                        QStringLiteral("Schnellbewerten"),
                        {},
                        iconText(materialIcon<"edit_note">())});
    }
    if (inputs.seatingPlanPage) {
        entries.append({ScheduleMenuAction::seatingPlan,
                        QStringLiteral("Sitzplan öffnen"),
                        {},
                        iconText(materialIcon<"chair">())});
    }
    if (inputs.classDetailsPage) {
        entries.append({ScheduleMenuAction::gradeMatrix,
                        QStringLiteral("Notenmatrix öffnen"),
                        {},
                        iconText(materialIcon<"grid_on">())});
    }
    if (inputs.periodsOfDay.isSelectable(inputs.period)) {
        entries.append({ScheduleMenuAction::addParallel, QStringLiteral("Weitere Stunde anlegen"),
                        QStringLiteral("Zweite Klasse parallel in dieser Stunde"), iconText(materialIcon<"add">())});
    }
    // The remaining entries change a stored lesson, so without one the list ends here. This return
    // also makes the dereference below valid.
    if (!inputs.rawSchedule) {
        return entries;
    }
    const ScheduleEntity& lesson = *inputs.rawSchedule;
    ScheduleMenuEntry move{ScheduleMenuAction::moveSeries, QStringLiteral("Serie verschieben…"),
                           QStringLiteral("Anderer Wochentag, andere Stunde, andere Dauer"),
                           iconText(materialIcon<"swap_horiz">())};
    // The divider sets the series operations apart from the entries above. The entry carries no
    // target, because the menu passes the stored lesson from its own inputs to the move dialog.
    move.dividerBefore = true;
    entries.append(move);
    // Both merge entries can appear together, when the lesson has a partner on either side. They
    // share one action and differ in target and title: the title names the other lesson, the
    // target is the first of the pair in both cases.
    if (const std::optional<MergePair> next = MergePair::withNext(lesson, inputs.rowsOfDay)) {
        entries.append({ScheduleMenuAction::mergeWithNext, mergeTitle(next->second), unitSubtitle(*next),
                        iconText(materialIcon<"call_merge">()), false, false, next->first});
    }
    if (const std::optional<MergePair> previous = MergePair::withPrevious(lesson, inputs.rowsOfDay)) {
        // The earlier lesson always absorbs the later one.
        entries.append({ScheduleMenuAction::mergeWithNext, mergeTitle(previous->first), unitSubtitle(*previous),
                        iconText(materialIcon<"call_merge">()), false, false, previous->first});
    }
    // Without a split plan there is no entry. A duration of 3 gives the subtitle "3 Einzelstunden
    // statt einer Einheit".
    if (SplitPlan::of(lesson)) {
        entries.append({ScheduleMenuAction::split, QStringLiteral("In Einzelstunden teilen"),
                        QString::number(lesson.duration) + QStringLiteral(" Einzelstunden statt einer Einheit"),
                        iconText(materialIcon<"call_split">()), false, false, lesson});
    }
    // The positional values are destructive, then dividerBefore: the entry is marked destructive
    // but gets no divider of its own.
    entries.append({ScheduleMenuAction::remove,
                    QStringLiteral("Stunde entfernen…"),
                    {},
                    iconText(materialIcon<"event_busy">()),
                    true,
                    false,
                    lesson});
    return entries;
}

}  // namespace sorvantik
