#pragma once

#include "app/core/database/tables/mapped_untis_lessons_view.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/untis_lessons_table.h"
#include "packages/webuntis/untis_lesson_entity.h"

#include <memory>

namespace sorvantik {

// Imported lessons to rows and back. Every text from WebUntis but the date and the ids is stored
// encrypted, bound to the lesson's id and its column; decoding is strict and throws DecryptFailure.
class UntisLessonMapper
{
public:
    explicit UntisLessonMapper(std::shared_ptr<DataEncryptionService> encryption)
        : m_encryption(std::move(encryption))
    {
    }

    db::UntisLesson toRow(const UntisLessonEntity& lesson) const;
    // A lesson of the view: its class link and primary flag come from the linked class, if any.
    UntisLessonEntity decode(const db::MappedUntisLessonsViewData& row) const;
    // A lesson read without the view: no class link.
    UntisLessonEntity decode(const db::UntisLesson& row) const;

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
