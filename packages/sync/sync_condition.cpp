/*
 * Gives each engine condition its name within the family "SyncCondition". The names are spelled
 * out in the switch, so renaming an enumerator leaves the reported text unchanged until its
 * literal is changed too.
 */
#include "packages/sync/sync_condition.h"

namespace sorvantik {

Condition toCondition(SyncCondition condition)
{
    // A value outside the enum matches no case and keeps this name.
    const char* name = "unknownTable";
    switch (condition) {
    case SyncCondition::mutationExceedsBudget:
        name = "mutationExceedsBudget";
        break;
    case SyncCondition::mutationQuarantined:
        name = "mutationQuarantined";
        break;
    case SyncCondition::pushBodyLimitBelowContract:
        name = "pushBodyLimitBelowContract";
        break;
    case SyncCondition::unknownTable:
        name = "unknownTable";
        break;
    case SyncCondition::unreadableRowsQuarantined:
        name = "unreadableRowsQuarantined";
        break;
    }
    return Condition(QStringLiteral("SyncCondition"), QString::fromLatin1(name));
}

}  // namespace sorvantik
