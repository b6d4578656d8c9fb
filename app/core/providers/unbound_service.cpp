/*
 * Puts the provider's name in front of a fixed German sentence.
 */
#include "app/core/providers/unbound_service.h"

namespace sorvantik {

QString unboundServiceMessage(const QString& name)
{
    return name
           + QStringLiteral(" ist in diesem Build nicht gebunden – sein Dienst kommt mit seinem eigenen Teil der App.");
}

}  // namespace sorvantik
