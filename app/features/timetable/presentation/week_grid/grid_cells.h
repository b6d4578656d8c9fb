#pragma once

#include "app/features/timetable/timetable_lesson_ui_model.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/timetable/timegrid/day_slot.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

// The period's lesson slot of the time grid, or none.
std::optional<LessonSlot> slotFor(const TimegridUnitList& units, int period);
// "08:00" + separator + "08:45".
QString slotTimeLabel(const LessonSlot& slot, const QString& separator = QStringLiteral("\n"));

// "Montag" … "Freitag"; empty for any other number.
QString weekdayName(int weekday);
// What assistive technology hears for a free period: "Frei: Dienstag, 3. Stunde, Klasse zuweisen".
QString freeSlotLabel(int weekday, int period);
// What it hears for an empty period of a blocked day.
inline const QString blockedSlotLabel = QStringLiteral("Unterrichtsfrei");
// The tap answer for a lesson no class of the teacher belongs to and that cannot be linked.
inline const QString importClassHint = QStringLiteral("Bitte Klasse in \"Meine Klassen\" importieren.");

// The tile's tooltip: title, subtitle and the badge when there is one, on lines of their own.
QString lessonTooltip(const QString& title, const QString& subtitle, const std::optional<QString>& badge);

// A tap on a lesson with a class: the screen's lesson action for that period.
struct LessonActionCall
{
    SchoolClassEntity schoolClass;
    int period = 1;
    int day = 1;
    std::optional<ScheduleEntity> rawSchedule;

    friend bool operator==(const LessonActionCall&, const LessonActionCall&) = default;
};
// A tap on an imported lesson without a class: link its WebUntis course to one.
struct LinkUntisCourse
{
    friend bool operator==(const LinkUntisCourse&, const LinkUntisCourse&) = default;
};
// Neither: the hint to import the class.
struct ShowImportHint
{
    friend bool operator==(const ShowImportHint&, const ShowImportHint&) = default;
};
using LessonTap = std::variant<LessonActionCall, LinkUntisCourse, ShowImportHint>;

// What a tap (offset inside the card) or a key activation (no offset) on a lesson tile does;
// the card is the tile height less 2 pixels of padding above and below.
LessonTap lessonTapOutcome(const TimetableLesson& lesson, int day, std::optional<double> offset, double tileHeight,
                           const TimegridUnitList& units);

}  // namespace sorvantik
