/*
 * Decides what saving a grade does to its row and carries it out in the caller's database scope.
 * plan is pure logic: it compares stored and new content and picks nothing, insert, update or
 * remove, with flags for value, note and marker. write follows that plan, looks up the grading
 * system marker if needed, encrypts the planned fields and touches only the columns that change.
 * The caller reads the stored row first and should do so in the same scope.
 */
#include "app/features/grades/data/grade_row_writer.h"

#include "app/core/database/sql_executor.h"
#include "app/core/database/tables/field_id_of.h"
#include "app/core/database/tables/table_writes.h"
#include "app/features/grades/data/unreadable_row.h"
#include "packages/class_register/grades/participation_action.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/grades_table.h"

namespace sorvantik {

namespace {

const FieldId valueField = fieldIdOf<db::GradesTable, &db::Grade::encryptedValue>();
const FieldId noteField = fieldIdOf<db::GradesTable, &db::Grade::encryptedNote>();

}  // namespace

GradeRowWriter::GradeRowWriter(std::shared_ptr<DataEncryptionService> encryption, GradeScaleMarkerSource markers)
    : m_encryption(std::move(encryption))
    , m_markers(std::move(markers))
{
}

GradeRowPlan GradeRowWriter::plan(const GradeRowSave& save)
{
    using Action = GradeRowPlan::Action;
    const bool empty = participationEmptied(save.nextValue.has_value(), save.nextNote);
    // Without readable old content there is nothing to compare, so all fields are written. The
    // exception is an emptied entry without an assessment: it plans nothing, so an unreadable row
    // of that sort is not deleted.
    if (!save.stored || save.unreadable) {
        if (!save.assessment && empty) {
            return {};
        }
        return {save.stored ? Action::update : Action::insert, true, true, true};
    }
    const bool valueChanged = save.value != save.nextValue;
    const bool noteChanged = save.note != save.nextNote;
    // An assessment grade is kept even when value and note are both cleared. Its marker is always
    // planned, so saving again can move the row to the current grading system.
    if (save.assessment) {
        return {Action::update, valueChanged, noteChanged, true};
    }
    if (!valueChanged && !noteChanged) {
        return {};
    }
    // An entry without an assessment has no reason to stay once it is empty, so its row goes.
    if (empty) {
        return {Action::remove};
    }
    // The marker follows a new value only. Changing just the note, say from "a" to "b" beside a
    // value of 2, updates the note and keeps the grading system; changing 2 to 3 plans value and
    // marker.
    return {Action::update, valueChanged, noteChanged, valueChanged && save.nextValue.has_value()};
}

QCoro::Task<void> GradeRowWriter::write(const SqlExecutor& scope, GradeRowTarget target,
                                        std::optional<StoredGradeRow> stored, std::optional<Decimal> value,
                                        std::optional<QString> note, Instant now) const
{
    // Held by the call: the writer's owner may go away while the database answers.
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    const GradeScaleMarkerSource markers = m_markers;
    const bool assessment = target.assessmentId.has_value();
    const bool unreadable = stored && stored->unreadable;
    const GradeRowPlan decided =
        plan(GradeRowSave{assessment, stored.has_value(), unreadable, stored ? stored->value : std::nullopt,
                          stored ? stored->note : std::nullopt, value, note});
    if (decided.action == GradeRowPlan::Action::nothing) {
        co_return;
    }
    if (decided.action == GradeRowPlan::Action::remove) {
        auto removing = scope.remove(QStringLiteral("DELETE FROM grades WHERE id = ?"), target.id);
        co_await removing;
        co_return;
    }
    if (unreadable) {
        // A damaged row is written whole; one that may become readable is refused.
        allowOverwriteOfUnreadable(stored->unreadable,
                                   assessment ? QStringLiteral("Die gespeicherte Note")
                                              : QStringLiteral("Die gespeicherte Mitarbeitsnote dieses Tages"));
    }
    // The class's scale is read only where it is written.
    std::optional<QString> marker;
    // An insert needs the marker because the new row dereferences it below.
    if (decided.action == GradeRowPlan::Action::insert || decided.marker) {
        auto marking = markers.markerFor(scope, target.studentId, target.assessmentId);
        marker = co_await marking;
    }
    const FieldCryptoContext valueContext{target.id, valueField};
    const FieldCryptoContext noteContext{target.id, noteField};
    // An empty cipher can mean that the field was not planned or that it is being cleared. The
    // flags in decided tell the two apart below, and a planned field with an empty cipher is set
    // to NULL.
    const std::optional<QString> valueCipher =
        decided.value && value ? encryption->encryptFieldDouble(value->toDouble(), valueContext) : std::nullopt;
    const std::optional<QString> noteCipher =
        decided.note && note ? std::optional<QString>(encryption->encryptField(*note, noteContext)) : std::nullopt;
    if (decided.action == GradeRowPlan::Action::insert) {
        const db::Grade row{target.id, target.studentId, target.assessmentId, target.date,
                            *marker,   valueCipher,      noteCipher,          now};
        auto inserting = insertRow<db::GradesTable>(scope, row);
        co_await inserting;
        co_return;
    }
    db::GradesCompanion update;
    bool changed = false;
    if (decided.value) {
        update.set<&db::Grade::encryptedValue>(valueCipher);
        changed = true;
    }
    if (decided.note) {
        update.set<&db::Grade::encryptedNote>(noteCipher);
        changed = true;
    }
    // stored is present here, since plan chooses update only for a stored row. Comparing first
    // means that an assessment grade saved unchanged in the same grading system causes no write.
    if (decided.marker && stored->gradingSystemId != marker) {
        update.set<&db::Grade::gradingSystemId>(*marker);
        changed = true;
    }
    if (!changed) {
        co_return;
    }
    // The time is set after the check for changes; set earlier, it would turn an unchanged save
    // into a write.
    update.set<&db::Grade::updatedAt>(now);
    auto updating = updateCompanion(scope, std::move(update), QStringLiteral("id = ?"), sqlArgs(target.id));
    co_await updating;
}

}  // namespace sorvantik
