/*
 * Turns one UntisLessonEntity into a JSON object whose keys keep the order written here, so two
 * dumps can be compared as text. Absent optional values become null instead of being left out, so
 * the set of keys is the same for every lesson.
 */
#pragma once

#include "packages/webuntis/untis_lesson_entity.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <type_traits>

namespace sorvantik::test {

// An imported lesson as ordered JSON, every field, for reviewed reference files.
inline nlohmann::ordered_json untisLessonJson(const UntisLessonEntity& lesson)
{
    using Json = nlohmann::ordered_json;
    // The return type is spelled out because the branches return different types, which one
    // deduced type could not cover.
    const auto optional = [](const auto& value) -> Json {
        if (!value) {
            return nullptr;
        }
        // The choice must be made at compile time: toStdString() does not exist on the numeric
        // ids, so a plain if would not compile for them.
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>) {
            return value->toStdString();
        } else {
            return *value;
        }
    };
    // A brace list made up of string-first pairs becomes a JSON object.
    return Json{{"id", lesson.id.toStdString()},
                {"classId", optional(lesson.classId)},
                {"date", lesson.date.toIso().toStdString()},
                {"timeSpan", lesson.timeSpan ? Json(lesson.timeSpan->toWire().toStdString()) : Json(nullptr)},
                {"isCancelled", lesson.isCancelled},
                {"isChanged", lesson.isChanged},
                {"isExam", lesson.isExam},
                {"isAdditional", lesson.isAdditional},
                {"isEvent", lesson.isEvent},
                {"lsType", optional(lesson.lsType)},
                {"role", nameOf(lesson.role).toStdString()},
                {"isSubstitution", lesson.isSubstitution},
                {"isPrimary", lesson.isPrimary},
                {"infoText", optional(lesson.infoText)},
                {"substText", optional(lesson.substText)},
                {"untisClassId", optional(lesson.untisClassId)},
                {"untisSubjectId", optional(lesson.untisSubjectId)},
                {"className", optional(lesson.className)},
                {"subjectName", optional(lesson.subjectName)},
                {"roomName", optional(lesson.roomName)},
                {"externalId", optional(lesson.externalId)},
                {"updatedAt", lesson.updatedAt.toIso().toStdString()}};
}

}  // namespace sorvantik::test
