/*
 * Lays out an imported lesson as a row of untis_lessons, with one index by day and one by class
 * and subject ids. The flags fall back to 0 in the table, while the optional fields stand for
 * nullable columns. The class and subject ids are plain numbers, and web_untis_mappings carries
 * the same pair, which is how a lesson is matched to a class.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// An imported WebUntis period of the teacher; always written whole, so there is no companion.
struct UntisLesson
{
    QString id;
    CalendarDay date;
    // std::nullopt stands for NULL and is not the same as an empty text; the comparison below
    // tells the two apart as well.
    std::optional<QString> encryptedTimeSpan;
    // The flags have no initialiser here, and the column default of 0 does not reach this struct,
    // so code that builds a row has to set them itself.
    bool isCancelled;
    bool isChanged;
    bool isExam;
    bool isAdditional;
    bool isEvent;
    std::optional<QString> encryptedLsType;
    bool isSubstitution;
    std::optional<QString> encryptedRole;
    std::optional<QString> encryptedInfoText;
    std::optional<QString> encryptedSubstText;
    // A lesson that lacks this id or the subject id matches no pair in web_untis_mappings, where
    // both ids are required.
    std::optional<qint64> untisClassId;
    std::optional<qint64> untisSubjectId;
    std::optional<QString> encryptedClassName;
    std::optional<QString> encryptedSubjectName;
    std::optional<QString> encryptedRoomName;
    std::optional<qint64> externalId;
    Instant updatedAt;

    // Compares updatedAt too, so two rows with the same lesson content but different update
    // instants are unequal.
    friend bool operator==(const UntisLesson&, const UntisLesson&) = default;
};

struct UntisLessonsTable : TableDefinition<UntisLessonsTable, UntisLesson>
{
    static constexpr std::string_view sqlName = "untis_lessons";
    static constexpr std::string_view rowName = "UntisLesson";
    static constexpr std::string_view companionName = "";
    static constexpr int schemaPosition = 13;
    static constexpr auto columnList = std::tuple(
        column<&UntisLesson::id>("id", "id"), column<&UntisLesson::date>("date", "date"),
        column<&UntisLesson::encryptedTimeSpan>("encrypted_time_span", "encryptedTimeSpan"),
        column<&UntisLesson::isCancelled>("is_cancelled", "isCancelled").withDefault("0"),
        column<&UntisLesson::isChanged>("is_changed", "isChanged").withDefault("0"),
        column<&UntisLesson::isExam>("is_exam", "isExam").withDefault("0"),
        column<&UntisLesson::isAdditional>("is_additional", "isAdditional").withDefault("0"),
        column<&UntisLesson::isEvent>("is_event", "isEvent").withDefault("0"),
        column<&UntisLesson::encryptedLsType>("encrypted_ls_type", "encryptedLsType"),
        column<&UntisLesson::isSubstitution>("is_substitution", "isSubstitution").withDefault("0"),
        column<&UntisLesson::encryptedRole>("encrypted_role", "encryptedRole"),
        column<&UntisLesson::encryptedInfoText>("encrypted_info_text", "encryptedInfoText"),
        column<&UntisLesson::encryptedSubstText>("encrypted_subst_text", "encryptedSubstText"),
        column<&UntisLesson::untisClassId>("untis_class_id", "untisClassId"),
        column<&UntisLesson::untisSubjectId>("untis_subject_id", "untisSubjectId"),
        column<&UntisLesson::encryptedClassName>("encrypted_class_name", "encryptedClassName"),
        column<&UntisLesson::encryptedSubjectName>("encrypted_subject_name", "encryptedSubjectName"),
        column<&UntisLesson::encryptedRoomName>("encrypted_room_name", "encryptedRoomName"),
        column<&UntisLesson::externalId>("external_id", "externalId"),
        column<&UntisLesson::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QList<IndexDefinition> indexes()
    {
        // Neither index is unique, so many lessons may share a day or a pair. The second one leads
        // with untis_class_id: it serves a search for class 5 or for the pair (5, 7), but is
        // little help for subject 7 alone.
        return {{12, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_untis_lessons_date ON untis_lessons (date)")},
                {15, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_untis_lessons_untis_ids ON "
                                    "untis_lessons (untis_class_id, untis_subject_id)")}};
    }
};

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::UntisLessonsTable)
