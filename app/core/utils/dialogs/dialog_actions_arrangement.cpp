/*
 * Decides from the number of actions and two flags how a dialog places its destructive action, and
 * signals changed() to QML when one of these inputs really changes.
 */
#include "app/core/utils/dialogs/dialog_actions_arrangement.h"

namespace sorvantik {

DialogActionsLayout dialogActionsLayout(int actionCount, bool hasDestructive, bool destructiveOwnRow)
{
    if (!hasDestructive) {
        return DialogActionsLayout::actionsOnly;
    }
    // With an actionCount of 1 the own row is not granted and the result is sideBySide; from 2 on
    // it is destructiveAbove.
    if (destructiveOwnRow && actionCount > 1) {
        return DialogActionsLayout::destructiveAbove;
    }
    return DialogActionsLayout::sideBySide;
}

void DialogActionsArrangement::setActionCount(int count)
{
    if (count == m_actionCount) {
        return;
    }
    m_actionCount = count;
    Q_EMIT changed();
}

void DialogActionsArrangement::setHasDestructive(bool has)
{
    if (has == m_hasDestructive) {
        return;
    }
    m_hasDestructive = has;
    Q_EMIT changed();
}

void DialogActionsArrangement::setDestructiveOwnRow(bool own)
{
    if (own == m_destructiveOwnRow) {
        return;
    }
    m_destructiveOwnRow = own;
    Q_EMIT changed();
}

}  // namespace sorvantik
