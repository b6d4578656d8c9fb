#include "app/core/services/sync/sync_table_registry.h"

#include "app/core/database/app_database.h"
#include "packages/core/app_error.h"
#include "packages/schema/sync_extensions.h"
#include "packages/sync/table_order.h"

namespace sorvantik {

namespace {

template<typename Table>
std::shared_ptr<const SyncTableBinding> bind(const char* tableName)
{
    using Sync = SyncRecord<Table>;
    return std::make_shared<BoundSyncTable<Table>>(
        SyncTableSpec<Table>([](const AppDatabase& database) { return database.table<Table>(); }, &Sync::fromSyncJson,
                             QString::fromLatin1(tableName), &Sync::toSyncJson));
}

}  // namespace

const SyncTableBindings& kSyncTableSpecs()
{
    static const SyncTableBindings bindings{
        bind<db::SchoolClassesTable>("school_classes"),
        bind<db::StudentsTable>("students"),
        bind<db::GradesTable>("grades"),
        bind<db::GradeOverridesTable>("grade_overrides"),
        bind<db::SchedulesTable>("schedules"),
        bind<db::HolidaysTable>("holidays"),
        bind<db::SchoolYearsTable>("school_years"),
        bind<db::RoomElementsTable>("room_elements"),
        bind<db::ChecklistsTable>("checklists"),
        bind<db::ChecklistStatesTable>("checklist_states"),
        bind<db::AppSettingsTable>("app_settings"),
        bind<db::AssessmentsTable>("assessments"),
        bind<db::UntisLessonsTable>("untis_lessons"),
        bind<db::StudentEventsTable>("student_events"),
        bind<db::TimegridUnitsTable>("timegrid_units"),
        bind<db::WebUntisMappingsTable>("web_untis_mappings"),
        bind<db::DailyStudentStatusesTable>("daily_student_statuses"),
    };
    return bindings;
}

SyncTableSpecByName::SyncTableSpecByName(const SyncTableBindings& bindings)
{
    for (const auto& binding : bindings) {
        m_bindings.insert(binding->syncTable().name, binding);
    }
}

std::shared_ptr<const SyncTableBinding> SyncTableSpecByName::find(const QString& table) const
{
    return m_bindings.value(table);
}

const SyncTableBinding& SyncTableSpecByName::at(const QString& table) const
{
    if (const auto binding = find(table)) {
        return *binding;
    }
    throw ArgumentError(QStringLiteral("Keine Sync-Tabelle dieses Namens (Vertrags-Drift?)"), QStringLiteral("table"));
}

const SyncTableSpecByName& kSyncTableSpecByName()
{
    static const SyncTableSpecByName byName(kSyncTableSpecs());
    return byName;
}

const SyncTableBindings& kSyncTableSpecsInOrder()
{
    static const SyncTableBindings ordered = [] {
        SyncTableBindings list;
        // Every contract table has a binding.
        for (const SyncTable& table : topologicalOrder()) {
            list.append(kSyncTableSpecByName().find(table.name));
        }
        return list;
    }();
    return ordered;
}

}  // namespace sorvantik
