/*
 * Turns each account-area condition into a Condition made of the fixed type name "AuthCondition"
 * and the enumerator's own name as text.
 */
#pragma once

#include "packages/observability/condition.h"

#include <QString>

namespace sorvantik {

// The conditions the account area reports through AppLogger::condition.
enum class AuthCondition { teardownJournalUnreadable, deviceMarkNotAnIdentity, deviceMarkNotDurable };

inline Condition toCondition(AuthCondition condition)
{
    // The switch has no default, so a new enumerator needs a case of its own or this name stays
    // empty.
    QString name;
    switch (condition) {
    case AuthCondition::teardownJournalUnreadable:
        name = QStringLiteral("teardownJournalUnreadable");
        break;
    case AuthCondition::deviceMarkNotAnIdentity:
        name = QStringLiteral("deviceMarkNotAnIdentity");
        break;
    case AuthCondition::deviceMarkNotDurable:
        name = QStringLiteral("deviceMarkNotDurable");
        break;
    }
    return Condition(QStringLiteral("AuthCondition"), name);
}

}  // namespace sorvantik
