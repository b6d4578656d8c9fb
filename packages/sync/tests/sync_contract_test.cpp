/*
 * Pins the sync contract and the table order derived from it. Each table is flattened into one
 * line of text and compared with a written list, so a changed column, reference, merge group or
 * field kind fails with a readable difference. The order tests run on the real contract and on
 * small made-up tables that show what holds a table back and what does not. A cycle has to end in
 * an error that names the tables involved.
 */
#include "packages/core/app_error.h"
#include "packages/sync/sync_contract.h"
#include "packages/sync/table_order.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// One line per table: name | key | references | merge groups | tier-2 fields | encrypted fields.
QString describe(const SyncTable& table)
{
    QStringList references;
    for (const Reference& reference : table.references) {
        // A question mark marks a nullable reference, as in assessment_id>assessments? of grades.
        references.append(reference.column + u'>' + reference.table
                          + (reference.nullable ? QStringLiteral("?") : QString()));
    }
    QStringList groups;
    // Braces keep the groups apart, since a table can have several and their columns are joined by
    // commas.
    for (const QStringList& group : table.mergeGroups) {
        groups.append(u'{' + group.join(u',') + u'}');
    }
    QStringList tier2;
    for (const Tier2Field& field : table.tier2Fields) {
        // Text is the usual kind and gets no suffix, so only :integer and :boolean stand out in
        // the expected lines.
        const QString kind = field.kind == Tier2Kind::integer   ? QStringLiteral(":integer")
                             : field.kind == Tier2Kind::boolean ? QStringLiteral(":boolean")
                                                                : QString();
        tier2.append(field.column + kind);
    }
    QStringList encrypted;
    for (const FieldId& field : table.encryptedFields) {
        encrypted.append(field.text());
    }
    // Empty parts are kept between the separators, so a line has six parts even for a table
    // without references or groups, and a part that becomes filled shows as a difference.
    return QStringList{table.name,        table.primaryKey, references.join(u' '),
                       groups.join(u' '), tier2.join(u' '), encrypted.join(u' ')}
        .join(QStringLiteral(" | "));
}

QStringList names(const QList<SyncTable>& tables)
{
    QStringList list;
    for (const SyncTable& table : tables) {
        list.append(table.name);
    }
    return list;
}

// Builds a table with just a name, a key and references, because the ordering tests need no more.
// Each target gives a column such as root_id that refers to root.
SyncTable tableReferencing(const QString& name, const QStringList& targets)
{
    SyncTable table{name, QStringLiteral("id"), {}, {}, {}, {}};
    for (const QString& target : targets) {
        table.references.append({target + QStringLiteral("_id"), target});
    }
    return table;
}

}  // namespace

TEST(SyncContract, HoldsTheSeventeenTablesInContractOrder)
{
    // The lists are compared in order, so moving a table fails as well. Neighbouring literals join
    // into one string and only a comma ends a table's entry; a comma too many would split one
    // table into two.
    const QStringList expected{
        "school_classes | id |  |  | school_year | school_classes.encrypted_name school_classes.encrypted_subject "
        "school_classes.exam_grading_system school_classes.participation_system school_classes.encrypted_room_size",
        "students | id | class_id>school_classes |  |  | students.encrypted_first_name students.encrypted_last_name "
        "students.seat",
        "grades | id | student_id>students assessment_id>assessments? | {assessment_id,date} "
        "{encrypted_value,grading_system_id} | date grading_system_id | grades.encrypted_value grades.encrypted_note",
        "grade_overrides | id | student_id>students | {encrypted_value,grading_system_id} | scope kind "
        "grading_system_id "
        "| grade_overrides.encrypted_value grade_overrides.encrypted_note",
        "schedules | id | class_id>school_classes | {day_of_week,period,duration} {valid_from,valid_until} | "
        "valid_from "
        "valid_until | schedules.period schedules.duration",
        "holidays | id |  | {start_date,end_date} | start_date end_date school_year source | holidays.encrypted_name",
        "school_years | id |  |  |  | school_years.encrypted_label school_years.encrypted_config",
        "room_elements | id | class_id>school_classes | {vertical,encrypted_pos} |  | room_elements.encrypted_pos",
        "checklists | id | class_id>school_classes |  |  | checklists.encrypted_name",
        "checklist_states | id | checklist_id>checklists student_id>students |  | checked:boolean | ",
        "app_settings | key |  |  |  | app_settings.value",
        "assessments | id | class_id>school_classes |  | date semester:integer | assessments.encrypted_name "
        "assessments.type assessments.weight",
        "untis_lessons | id |  | {is_cancelled,is_changed,is_exam,is_additional,is_event,encrypted_ls_type,"
        "is_substitution,encrypted_role,encrypted_info_text,encrypted_subst_text,encrypted_class_name,"
        "encrypted_subject_name,encrypted_room_name} | date | untis_lessons.encrypted_time_span "
        "untis_lessons.encrypted_ls_type untis_lessons.encrypted_role untis_lessons.encrypted_info_text "
        "untis_lessons.encrypted_subst_text untis_lessons.encrypted_class_name untis_lessons.encrypted_subject_name "
        "untis_lessons.encrypted_room_name",
        "student_events | id | student_id>students |  | date event_type | ",
        "timegrid_units | id |  | {start_time,end_time} |  | ",
        "web_untis_mappings | id | class_id>school_classes |  |  | ",
        "daily_student_statuses | id | student_id>students | {encrypted_absence_type,encrypted_late_minutes} | date | "
        "daily_student_statuses.encrypted_absence_type daily_student_statuses.encrypted_late_minutes",
    };
    QStringList actual;
    for (const SyncTable& table : syncContract()) {
        actual.append(describe(table));
    }
    EXPECT_EQ(actual, expected);

    // Index 12 is untis_lessons. Seven of its eight encrypted fields are in the merge group of 13
    // columns; encrypted_time_span is the one outside it.
    const SyncTable& lessons = syncContract().at(12);
    EXPECT_EQ(lessons.encryptedFields.size(), 8);
    EXPECT_EQ(lessons.mergeGroups.at(0).size(), 13);
    EXPECT_EQ(syncRelevantTables(), names(syncContract()));
    // This is the one table whose primary key is not id, so code that assumes id would go wrong
    // here.
    EXPECT_EQ(kSyncTableByName().find(QStringLiteral("app_settings"))->primaryKey, QStringLiteral("key"));
    // An unknown name gives a null pointer, so callers that are not sure of a name have to check
    // the result.
    EXPECT_EQ(kSyncTableByName().find(QStringLiteral("sync_mutations_log")), nullptr);
}

TEST(SyncContract, Tier2KindsAreTextExceptCheckedAndSemester)
{
    for (const SyncTable& table : syncContract()) {
        for (const Tier2Field& field : table.tier2Fields) {
            const QString id = table.name + u'.' + field.column;
            // Text is the fallback, so a new tier-2 column of another kind has to be added here by
            // its table and column name.
            const Tier2Kind expected = id == u"checklist_states.checked" ? Tier2Kind::boolean
                                       : id == u"assessments.semester"   ? Tier2Kind::integer
                                                                         : Tier2Kind::text;
            EXPECT_EQ(field.kind, expected) << qPrintable(id);
            // The lookup by column has to agree with the list it is drawn from.
            EXPECT_EQ(table.tier2KindOf(field.column), expected);
        }
    }
    // A column that is encrypted and not tier-2 has no kind at all, which is different from having
    // kind text.
    EXPECT_EQ(syncContract().at(0).tier2KindOf(QStringLiteral("encrypted_name")), std::nullopt);
}

TEST(TableOrder, PutsParentsFirstWithContractOrderAsTieBreak)
{
    // Grades is third in the contract but refers to assessments, which is twelfth, so it moves
    // down to the place right behind it. The nullable reference counts like the others. It still
    // comes before untis_lessons, because among the tables that are ready the earliest in the
    // contract goes first. The other tables keep their contract order.
    const QStringList expected{"school_classes",
                               "students",
                               "grade_overrides",
                               "schedules",
                               "holidays",
                               "school_years",
                               "room_elements",
                               "checklists",
                               "checklist_states",
                               "app_settings",
                               "assessments",
                               "grades",
                               "untis_lessons",
                               "student_events",
                               "timegrid_units",
                               "web_untis_mappings",
                               "daily_student_statuses"};
    EXPECT_EQ(names(topologicalOrder()), expected);
    EXPECT_EQ(syncContract().at(2).toString(), QStringLiteral("SyncTable(grades)"));
}

TEST(TableOrder, SelfReferencesAndForeignTablesHoldNothingBack)
{
    // "tree" references itself and a table outside the list; "leaf" waits for "root".
    const QList<SyncTable> tables{
        tableReferencing(QStringLiteral("leaf"), {QStringLiteral("root")}),
        tableReferencing(QStringLiteral("tree"), {QStringLiteral("tree"), QStringLiteral("elsewhere")}),
        tableReferencing(QStringLiteral("root"), {})};
    // Leaf stands first in the list but has to wait. Tree is free at once, since neither of its
    // references can be met by another listed table, then root follows and releases leaf.
    EXPECT_EQ(names(topologicalOrder(tables)), (QStringList{"tree", "root", "leaf"}));
}

TEST(TableOrder, ACycleNamesTheTablesLeftInContractOrder)
{
    // Only b and a block each other. The first table has no references, so it is placed and must
    // not appear in the message.
    const QList<SyncTable> tables{tableReferencing(QStringLiteral("first"), {}),
                                  tableReferencing(QStringLiteral("b"), {QStringLiteral("a")}),
                                  tableReferencing(QStringLiteral("a"), {QStringLiteral("b")})};
    try {
        topologicalOrder(tables);
        // Reached only when the call returns normally, which would mean the cycle was accepted.
        FAIL() << "accepted";
    } catch (const StateError& e) {
        // The tables are named in the order of the list, b before a, and not alphabetically.
        EXPECT_EQ(e.message(), QStringLiteral("Zyklus in den Fremdschlüsseln: b, a"));
    }
}
