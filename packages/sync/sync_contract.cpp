#include "packages/sync/sync_contract.h"

namespace sorvantik {

const QList<SyncTable>& syncContract()
{
    static const QList<SyncTable> contract = [] {
        const QString id = QStringLiteral("id");
        return QList<SyncTable>{
            {QStringLiteral("school_classes"), id},
            {QStringLiteral("students"), id},
            {QStringLiteral("grades"), id},
            {QStringLiteral("grade_overrides"), id},
            {QStringLiteral("schedules"), id},
            {QStringLiteral("holidays"), id},
            {QStringLiteral("school_years"), id},
            {QStringLiteral("room_elements"), id},
            {QStringLiteral("checklists"), id},
            {QStringLiteral("checklist_states"), id},
            // The one table addressed by another column than id.
            {QStringLiteral("app_settings"), QStringLiteral("key")},
            {QStringLiteral("assessments"), id},
            {QStringLiteral("untis_lessons"), id},
            {QStringLiteral("student_events"), id},
            {QStringLiteral("timegrid_units"), id},
            {QStringLiteral("web_untis_mappings"), id},
            {QStringLiteral("daily_student_statuses"), id},
        };
    }();
    return contract;
}

}  // namespace sorvantik
