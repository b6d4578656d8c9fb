/*
 * Holds the fixed description of each synchronised table: its key, references, merge groups,
 * tier-2 fields and encrypted columns. Small builders turn literal rows into SyncTable values, and
 * syncContract keeps the finished list. The lookup by name and the list of names are both derived
 * from that list, so a table is added or changed in one place. Each of the three lists is built on
 * the first call that needs it, so the accessors can be called in any order.
 */
#include "packages/sync/sync_contract.h"

namespace sorvantik {

namespace {

// Contract rows are written as plain literals; these helpers only keep them short.
QList<FieldId> fields(const QString& table, const QStringList& columns)
{
    // The table is part of each id because column names recur: encrypted_name occurs in
    // school_classes, holidays, checklists and assessments, and must give four different ids.
    QList<FieldId> ids;
    for (const QString& column : columns) {
        ids.append(FieldId(table, column));
    }
    return ids;
}

// Shorthand for tier-2 lists made up of text columns alone. A list with another kind is written
// out in its row, as for the boolean `checked` in checklist_states and the integer `semester` in
// assessments.
QList<Tier2Field> texts(const QStringList& columns)
{
    QList<Tier2Field> list;
    for (const QString& column : columns) {
        list.append({column, Tier2Kind::text});
    }
    return list;
}

// Encrypted columns are passed as bare names and paired with the table name here, so a row cannot
// name a column of another table by mistake. The key defaults to "id"; a table with another key
// passes it as the last argument.
SyncTable table(const QString& name, QList<Reference> references, QList<QStringList> mergeGroups,
                QList<Tier2Field> tier2Fields, const QStringList& encrypted,
                const QString& primaryKey = QStringLiteral("id"))
{
    return SyncTable{name,
                     primaryKey,
                     std::move(references),
                     std::move(mergeGroups),
                     std::move(tier2Fields),
                     fields(name, encrypted)};
}

}  // namespace

const QList<SyncTable>& syncContract()
{
    // The arguments of a row are, in order: name, references, merge groups, tier-2 fields,
    // encrypted columns and key; an empty {} still has to hold its place. The order is not parents
    // first: grades references assessments, which comes much later, so code that needs parents
    // first has to sort. Within a table no column is in two merge groups, or both tier-2 and
    // encrypted. A merge group may mix the kinds: in grades, encrypted_value is encrypted and
    // grading_system_id is tier-2.
    static const QList<SyncTable> contract{
        table(QStringLiteral("school_classes"), {}, {}, texts({QStringLiteral("school_year")}),
              {QStringLiteral("encrypted_name"), QStringLiteral("encrypted_subject"),
               QStringLiteral("exam_grading_system"), QStringLiteral("participation_system"),
               QStringLiteral("encrypted_room_size")}),
        table(QStringLiteral("students"), {{QStringLiteral("class_id"), QStringLiteral("school_classes")}}, {}, {},
              {QStringLiteral("encrypted_first_name"), QStringLiteral("encrypted_last_name"), QStringLiteral("seat")}),
        table(QStringLiteral("grades"),
              {{QStringLiteral("student_id"), QStringLiteral("students")},
               {QStringLiteral("assessment_id"), QStringLiteral("assessments"), true}},
              {{QStringLiteral("assessment_id"), QStringLiteral("date")},
               {QStringLiteral("encrypted_value"), QStringLiteral("grading_system_id")}},
              texts({QStringLiteral("date"), QStringLiteral("grading_system_id")}),
              {QStringLiteral("encrypted_value"), QStringLiteral("encrypted_note")}),
        table(QStringLiteral("grade_overrides"), {{QStringLiteral("student_id"), QStringLiteral("students")}},
              {{QStringLiteral("encrypted_value"), QStringLiteral("grading_system_id")}},
              texts({QStringLiteral("scope"), QStringLiteral("kind"), QStringLiteral("grading_system_id")}),
              {QStringLiteral("encrypted_value"), QStringLiteral("encrypted_note")}),
        table(QStringLiteral("schedules"), {{QStringLiteral("class_id"), QStringLiteral("school_classes")}},
              {{QStringLiteral("day_of_week"), QStringLiteral("period"), QStringLiteral("duration")},
               {QStringLiteral("valid_from"), QStringLiteral("valid_until")}},
              texts({QStringLiteral("valid_from"), QStringLiteral("valid_until")}),
              {QStringLiteral("period"), QStringLiteral("duration")}),
        table(QStringLiteral("holidays"), {}, {{QStringLiteral("start_date"), QStringLiteral("end_date")}},
              texts({QStringLiteral("start_date"), QStringLiteral("end_date"), QStringLiteral("school_year"),
                     QStringLiteral("source")}),
              {QStringLiteral("encrypted_name")}),
        table(QStringLiteral("school_years"), {}, {}, {},
              {QStringLiteral("encrypted_label"), QStringLiteral("encrypted_config")}),
        table(QStringLiteral("room_elements"), {{QStringLiteral("class_id"), QStringLiteral("school_classes")}},
              {{QStringLiteral("vertical"), QStringLiteral("encrypted_pos")}}, {}, {QStringLiteral("encrypted_pos")}),
        table(QStringLiteral("checklists"), {{QStringLiteral("class_id"), QStringLiteral("school_classes")}}, {}, {},
              {QStringLiteral("encrypted_name")}),
        table(QStringLiteral("checklist_states"),
              {{QStringLiteral("checklist_id"), QStringLiteral("checklists")},
               {QStringLiteral("student_id"), QStringLiteral("students")}},
              {}, {{QStringLiteral("checked"), Tier2Kind::boolean}}, {}),
        // The one table addressed by another column than id.
        table(QStringLiteral("app_settings"), {}, {}, {}, {QStringLiteral("value")}, QStringLiteral("key")),
        table(QStringLiteral("assessments"), {{QStringLiteral("class_id"), QStringLiteral("school_classes")}}, {},
              {{QStringLiteral("date"), Tier2Kind::text}, {QStringLiteral("semester"), Tier2Kind::integer}},
              {QStringLiteral("encrypted_name"), QStringLiteral("type"), QStringLiteral("weight")}),
        table(QStringLiteral("untis_lessons"), {},
              {{QStringLiteral("is_cancelled"), QStringLiteral("is_changed"), QStringLiteral("is_exam"),
                QStringLiteral("is_additional"), QStringLiteral("is_event"), QStringLiteral("encrypted_ls_type"),
                QStringLiteral("is_substitution"), QStringLiteral("encrypted_role"),
                QStringLiteral("encrypted_info_text"), QStringLiteral("encrypted_subst_text"),
                QStringLiteral("encrypted_class_name"), QStringLiteral("encrypted_subject_name"),
                QStringLiteral("encrypted_room_name")}},
              texts({QStringLiteral("date")}),
              {QStringLiteral("encrypted_time_span"), QStringLiteral("encrypted_ls_type"),
               QStringLiteral("encrypted_role"), QStringLiteral("encrypted_info_text"),
               QStringLiteral("encrypted_subst_text"), QStringLiteral("encrypted_class_name"),
               QStringLiteral("encrypted_subject_name"), QStringLiteral("encrypted_room_name")}),
        table(QStringLiteral("student_events"), {{QStringLiteral("student_id"), QStringLiteral("students")}}, {},
              texts({QStringLiteral("date"), QStringLiteral("event_type")}), {}),
        table(QStringLiteral("timegrid_units"), {}, {{QStringLiteral("start_time"), QStringLiteral("end_time")}}, {},
              {}),
        table(QStringLiteral("web_untis_mappings"), {{QStringLiteral("class_id"), QStringLiteral("school_classes")}},
              {}, {}, {}),
        table(QStringLiteral("daily_student_statuses"), {{QStringLiteral("student_id"), QStringLiteral("students")}},
              {{QStringLiteral("encrypted_absence_type"), QStringLiteral("encrypted_late_minutes")}},
              texts({QStringLiteral("date")}),
              {QStringLiteral("encrypted_absence_type"), QStringLiteral("encrypted_late_minutes")}),
    };
    return contract;
}

// Scans the list from the front and compares names exactly, including case; if a name occurred
// twice, the first entry would win. `contains` relies on this search as well.
const SyncTable* SyncTableByName::find(const QString& name) const
{
    const auto it =
        std::find_if(m_tables.cbegin(), m_tables.cend(), [&](const SyncTable& table) { return table.name == name; });
    // The pointer refers to the entry inside this object's own list, so it must not be used after
    // the object is gone. The caller does not own it.
    return it == m_tables.cend() ? nullptr : &*it;
}

const SyncTableByName& kSyncTableByName()
{
    // Lives until the process ends, so entries found through it can be kept by pointer while the
    // program runs.
    static const SyncTableByName byName(syncContract());
    return byName;
}

const QStringList& syncRelevantTables()
{
    // The lambda runs once, on the first call. Taking the names from the contract keeps both in
    // the same order and brings in a new table without a second edit here.
    static const QStringList names = [] {
        QStringList list;
        for (const SyncTable& table : syncContract()) {
            list.append(table.name);
        }
        return list;
    }();
    return names;
}

}  // namespace sorvantik
