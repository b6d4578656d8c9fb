#pragma once

#include "app/core/database/tables/table_ref.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"
#include "packages/schema/untis_lessons_table.h"
#include "packages/schema/web_untis_mappings_table.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// An imported lesson beside one class linked to its WebUntis class and subject: a lesson linked to two
// classes is listed twice (same id), one without a link once with class_id and is_primary NULL.
// The lesson's columns are those of untis_lessons, ciphertexts bound to the lesson id.
struct MappedUntisLessonsViewData : UntisLesson
{
    std::optional<QString> classId;
    std::optional<bool> isPrimary;

    friend bool operator==(const MappedUntisLessonsViewData&, const MappedUntisLessonsViewData&) = default;
};

struct MappedUntisLessonsViewView : TableDefinition<MappedUntisLessonsViewView, MappedUntisLessonsViewData>
{
    using Row = MappedUntisLessonsViewData;

    static constexpr std::string_view sqlName = "mapped_untis_lessons_view";
    static constexpr std::string_view rowName = "MappedUntisLessonsViewData";
    static constexpr std::string_view companionName = "";
    static constexpr int schemaPosition = 28;
    // The 20 columns of untis_lessons, then the linked class.
    static constexpr auto columnList =
        std::tuple_cat(UntisLessonsTable::columnList, std::tuple(column<&Row::classId>("class_id", "classId"),
                                                                 column<&Row::isPrimary>("is_primary", "isPrimary")));

    // The defining query names untis_lessons "t0" and web_untis_mappings "t1".
    static constexpr std::string_view viewQuery =
        "SELECT \"t0\".\"id\", \"t0\".\"date\", \"t0\".\"encrypted_time_span\", \"t0\".\"is_cancelled\", "
        "\"t0\".\"is_changed\", \"t0\".\"is_exam\", \"t0\".\"is_additional\", \"t0\".\"is_event\", "
        "\"t0\".\"encrypted_ls_type\", \"t0\".\"is_substitution\", \"t0\".\"encrypted_role\", "
        "\"t0\".\"encrypted_info_text\", \"t0\".\"encrypted_subst_text\", \"t0\".\"untis_class_id\", "
        "\"t0\".\"untis_subject_id\", \"t0\".\"encrypted_class_name\", \"t0\".\"encrypted_subject_name\", "
        "\"t0\".\"encrypted_room_name\", \"t0\".\"external_id\", \"t0\".\"updated_at\", \"t1\".\"class_id\", "
        "\"t1\".\"is_primary\" "
        "FROM \"untis_lessons\" \"t0\" LEFT OUTER JOIN \"web_untis_mappings\" \"t1\" "
        "ON \"t1\".\"untis_class_id\" = \"t0\".\"untis_class_id\" "
        "AND \"t1\".\"untis_subject_id\" = \"t0\".\"untis_subject_id\"";

    // The two tables under the aliases of the defining query.
    static TableRef<UntisLessonsTable> lessons(const AppDatabase& database)
    {
        return TableRef<UntisLessonsTable>(database, QStringLiteral("t0"));
    }
    static TableRef<WebUntisMappingsTable> mappings(const AppDatabase& database)
    {
        return TableRef<WebUntisMappingsTable>(database, QStringLiteral("t1"));
    }
};

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::MappedUntisLessonsViewView)
