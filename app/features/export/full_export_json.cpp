/*
 * Converts the full export data into an ordered JSON tree and, in a second step, into UTF-8 text.
 * Small helpers fix how text, days, instants and numbers are written; one function per entity
 * builds a flat object from them, and `classJson` nests those objects under their class. The order
 * of the assignments is the order of the keys in the file, since `ordered_json` keeps insertion
 * order. The functions share no state, and references between rows are written as stored ids
 * without checking that the target exists.
 */
#include "app/features/export/full_export_json.h"

#include "packages/class_register/grades/assessment_type.h"
#include "packages/core/grading/grade_override_kind.h"
#include "packages/core/grading/grade_scope.h"
#include "packages/core/school_year/holiday_source.h"

#include <QByteArray>
#include <QHash>

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

// Gives UTF-8 and turns a null QString into "", not into null. The JSON library does not check the
// encoding when it stores a string, only when it is dumped, which is why `encodeFullExportJson`
// deals with invalid text.
Json text(const QString& value)
{
    return value.toStdString();
}

// A missing value becomes null while a stored empty text stays "", so a reader can tell the two
// apart.
Json text(const std::optional<QString>& value)
{
    return value ? text(*value) : Json(nullptr);
}

Json isoInstant(Instant instant)
{
    // Three fraction digits, six when the microseconds are not zero.
    return text(instant.toIso());
}

Json day(CalendarDay value)
{
    return text(value.toIso());
}

// From the exact decimal text: 2 → 2.0, 2.25 → 2.25 (a double prints its shortest round trip, which
// is that text for the few digits a grade or weight has).
Json number(const Decimal& value)
{
    return value.toString().toDouble();
}

Json number(const std::optional<Decimal>& value)
{
    return value ? number(*value) : Json(nullptr);
}

// A missing value is null and a stored zero is 0.0, so "nothing entered" and "zero" stay distinct.
Json number(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json studentJson(const StudentEntity& student)
{
    Json json = Json::object();
    json["id"] = text(student.id);
    json["vorname"] = text(student.firstName);
    json["nachname"] = text(student.lastName);
    // Both coordinates come from one optional seat, so they are either both numbers or both null;
    // a seat at 0, 0 is still a seat.
    json["sitzX"] = student.seat ? Json(student.seat->x()) : Json(nullptr);
    json["sitzY"] = student.seat ? Json(student.seat->y()) : Json(nullptr);
    json["updatedAt"] = isoInstant(student.updatedAt);
    return json;
}

Json assessmentJson(const AssessmentEntity& assessment)
{
    Json json = Json::object();
    json["id"] = text(assessment.id);
    // Written as the wire text and not as the enum's number, so reordering the enum does not
    // change the file.
    json["typ"] = text(toWire(assessment.type));
    json["name"] = text(assessment.name);
    json["datum"] = day(assessment.date);
    json["halbjahr"] = assessment.semester;
    json["gewichtung"] = number(assessment.weight);
    json["updatedAt"] = isoInstant(assessment.updatedAt);
    return json;
}

Json overrideJson(const GradeOverrideEntity& override)
{
    Json json = Json::object();
    json["id"] = text(override.id);
    json["studentId"] = text(override.studentId);
    json["bezugsraum"] = text(toWire(override.scope));
    json["art"] = text(toWire(override.kind));
    json["wert"] = number(override.value);
    // Each override and each grade names its own grading system next to its value, independently
    // of the two systems stored on the class.
    json["notensystem"] = text(override.gradingSystemId);
    json["notiz"] = text(override.note);
    json["updatedAt"] = isoInstant(override.updatedAt);
    return json;
}

Json gradeJson(const GradeEntity& grade)
{
    Json json = Json::object();
    json["id"] = text(grade.id);
    json["studentId"] = text(grade.studentId);
    // Points to the "id" of an entry in the same class's "leistungsnachweise", as "studentId" does
    // to one in "schueler".
    json["leistungsnachweisId"] = text(grade.assessmentId);
    json["datum"] = day(grade.date);
    json["wert"] = number(grade.value);
    json["notensystem"] = text(grade.gradingSystemId);
    json["notiz"] = text(grade.note);
    json["updatedAt"] = isoInstant(grade.updatedAt);
    return json;
}

Json statusJson(const DailyStudentStatusEntity& status)
{
    Json json = Json::object();
    json["id"] = text(status.id);
    json["studentId"] = text(status.studentId);
    json["datum"] = day(status.date);
    // Absence and lateness are written independently, so a row can carry either one, both or
    // neither.
    json["fehlzeitTyp"] = status.absenceType ? text(status.absenceType->id()) : Json(nullptr);
    json["verspaetungMinuten"] = number(status.lateMinutes);
    json["updatedAt"] = isoInstant(status.updatedAt);
    return json;
}

Json eventJson(const StudentEventEntity& event)
{
    Json json = Json::object();
    json["id"] = text(event.id);
    json["studentId"] = text(event.studentId);
    json["datum"] = day(event.date);
    json["ereignisTyp"] = text(event.eventType.id);
    json["updatedAt"] = isoInstant(event.updatedAt);
    return json;
}

// `ticks` must already be the ones of this checklist: the rows drop the checklist id, so a foreign
// tick could not be recognised in the file. Without ticks "haken" is an empty array.
Json checklistJson(const ChecklistEntity& checklist, const QList<ChecklistStateEntity>& ticks)
{
    Json json = Json::object();
    json["id"] = text(checklist.id);
    json["name"] = text(checklist.name);
    json["ausgeblendet"] = checklist.hidden;
    json["updatedAt"] = isoInstant(checklist.updatedAt);
    Json haken = Json::array();
    for (const ChecklistStateEntity& tick : ticks) {
        Json row = Json::object();
        row["studentId"] = text(tick.studentId);
        row["abgehakt"] = tick.checked;
        haken.push_back(std::move(row));
    }
    json["haken"] = std::move(haken);
    return json;
}

Json roomElementJson(const RoomElementEntity& element)
{
    Json json = Json::object();
    json["id"] = text(element.id);
    json["typ"] = text(element.type);
    // As with a pupil's seat, x and y are null together when the element has no position.
    json["x"] = element.pos ? Json(element.pos->x()) : Json(nullptr);
    json["y"] = element.pos ? Json(element.pos->y()) : Json(nullptr);
    json["updatedAt"] = isoInstant(element.updatedAt);
    return json;
}

Json scheduleJson(const ScheduleEntity& schedule)
{
    Json json = Json::object();
    json["id"] = text(schedule.id);
    json["wochentag"] = schedule.dayOfWeek;
    json["stunde"] = schedule.period;
    json["dauer"] = schedule.duration;
    json["gueltigAb"] = day(schedule.validity.start());
    json["gueltigBis"] = day(schedule.validity.end());
    json["intervallWochen"] = schedule.intervalWeeks;
    json["manuellerEintrag"] = schedule.isManualOverride;
    json["updatedAt"] = isoInstant(schedule.updatedAt);
    return json;
}

// An object with room for its keys: the object's entries live in one vector whose keys are const,
// so each growth copies every value instead of moving it, a class's whole arrays among them.
Json objectWithRoom(std::size_t keys)
{
    Json json = Json::object();
    // The count only saves copies: with more keys than reserved the JSON is the same, but the
    // growth copies the values already stored.
    json.get_ref<Json::object_t&>().reserve(keys);
    return json;
}

// Keeps the order of the list. Starting from an explicit array matters for an empty list, which is
// written as [] and would otherwise be null.
template<typename Entity, typename ToJson>
Json arrayOf(const QList<Entity>& list, ToJson&& toJson)
{
    Json array = Json::array();
    for (const Entity& entity : list) {
        array.push_back(toJson(entity));
    }
    return array;
}

Json classJson(const ClassExportBundle& bundle)
{
    const SchoolClassEntity& schoolClass = bundle.schoolClass;
    // The 20 matches the keys assigned below, from "id" to "stundenplan"; a new key should raise
    // it.
    Json json = objectWithRoom(20);
    json["id"] = text(schoolClass.id);
    json["name"] = text(schoolClass.name);
    json["fach"] = text(schoolClass.subject);
    json["schuljahr"] = text(schoolClass.schoolYear);
    // The stored percentages, not clamped.
    json["gewichtungMuendlichHj1"] = schoolClass.semester1OralWeight;
    json["gewichtungMuendlichHj2"] = schoolClass.semester2OralWeight;
    json["gewichtungHj1"] = schoolClass.semester1Weight;
    json["notensystemLeistungsnachweise"] =
        schoolClass.examGradingSystem ? text(schoolClass.examGradingSystem->id()) : Json(nullptr);
    json["notensystemMitarbeit"] =
        schoolClass.participationSystem ? text(schoolClass.participationSystem->id()) : Json(nullptr);
    json["farbe"] = schoolClass.color ? Json(*schoolClass.color) : Json(nullptr);
    json["updatedAt"] = isoInstant(schoolClass.updatedAt);
    json["schueler"] = arrayOf(bundle.lists.students, studentJson);
    json["leistungsnachweise"] = arrayOf(bundle.lists.assessments, assessmentJson);
    json["uebersteuerungen"] = arrayOf(bundle.lists.overrides, overrideJson);
    json["noten"] = arrayOf(bundle.lists.grades, gradeJson);
    json["tagesstatus"] = arrayOf(bundle.lists.statuses, statusJson);
    json["ereignisse"] = arrayOf(bundle.lists.events, eventJson);
    // Grouped once by checklist id, so that the ticks are not searched again for each checklist.
    // Ticks for lists A, B, A give A two rows and B one, in their read order. A tick whose
    // checklist is not in the bundle ends up in no output.
    QHash<QString, QList<ChecklistStateEntity>> ticks;
    for (const ChecklistStateEntity& tick : bundle.checklistStates) {
        ticks[tick.checklistId].append(tick);
    }
    json["checklisten"] = arrayOf(bundle.checklists, [&](const ChecklistEntity& checklist) {
        // `value` gives an empty list for a checklist without ticks and, unlike `[]`, adds no
        // entry to the hash.
        return checklistJson(checklist, ticks.value(checklist.id));
    });
    json["raumobjekte"] = arrayOf(bundle.roomElements, roomElementJson);
    json["stundenplan"] = arrayOf(bundle.schedules, scheduleJson);
    return json;
}

Json holidayJson(const HolidayEntity& holiday)
{
    Json json = Json::object();
    json["id"] = text(holiday.id);
    json["name"] = text(holiday.name);
    json["start"] = day(holiday.span.start());
    json["ende"] = day(holiday.span.end());
    json["schuljahr"] = text(holiday.schoolYear);
    json["quelle"] = text(toWire(holiday.source));
    json["updatedAt"] = isoInstant(holiday.updatedAt);
    return json;
}

Json settingJson(const AppSettingEntity& setting)
{
    Json json = Json::object();
    json["schluessel"] = text(setting.key);
    json["wert"] = text(setting.value);
    json["updatedAt"] = isoInstant(setting.updatedAt);
    return json;
}

Json timegridJson(const TimegridUnitEntity& unit)
{
    Json json = Json::object();
    json["stunde"] = unit.period;
    // Start and end are times of day written as text; the entry has no weekday, so it holds for
    // every day.
    json["beginn"] = text(unit.start.toString());
    json["ende"] = text(unit.end.toString());
    json["updatedAt"] = isoInstant(unit.updatedAt);
    return json;
}

}  // namespace

Json buildFullExportJson(const FullExportData& data)
{
    // Nine keys follow, "format" to "zeitraster"; "klassen" is the one whose copying would cost
    // most.
    Json json = objectWithRoom(9);
    json["format"] = "sorvantik-export";
    // Readers go by this number, and the archive's readme names it as well, so a changed key or
    // meaning has to raise both.
    json["formatVersion"] = 3;
    json["exportedAt"] = isoInstant(data.exportedAt);
    json["land"] = text(data.country);
    Json years = Json::object();
    // QMap iterates by ascending key, so "24/25" comes before "25/26" and the output is
    // repeatable. Just the stored bounds appear: a class may name a school year that has no entry
    // here.
    for (auto it = data.bounds.cbegin(); it != data.bounds.cend(); ++it) {
        Json bounds = Json::object();
        bounds["start"] = day(it.value().span.start());
        bounds["end"] = day(it.value().span.end());
        bounds["hj1End"] = day(it.value().firstHalfEnd);
        years[it.key().toStdString()] = std::move(bounds);
    }
    json["schuljahre"] = std::move(years);
    json["klassen"] = arrayOf(data.classes, classJson);
    json["ferien"] = arrayOf(data.holidays, holidayJson);
    json["einstellungen"] = arrayOf(data.settings, settingJson);
    json["zeitraster"] = arrayOf(data.timegrid, timegridJson);
    return json;
}

QByteArray encodeFullExportJson(const nlohmann::ordered_json& json)
{
    // Invalid UTF-8 (a lone surrogate decrypted from a damaged row) is replaced, never thrown on.
    const std::string text = json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace sorvantik
