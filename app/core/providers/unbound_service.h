#pragma once

#include "packages/core/app_error.h"
#include "packages/injection/provider.h"
#include "packages/injection/ref.h"

#include <QString>

#include <functional>

namespace sorvantik {

// "<name> ist in diesem Build nicht gebunden – sein Dienst kommt mit seinem eigenen Teil der App."
QString unboundServiceMessage(const QString& name);

// The build of a provider whose service belongs to a part of the app that is not in this build
// yet: it fails with a StateError naming the provider. Tests, and the owning part once it is
// there, bind the provider instead.
template<typename T>
std::function<T(Ref&)> unboundService(const QString& name)
{
    return [name](Ref&) -> T { throw StateError(unboundServiceMessage(name)); };
}

// A plain provider built that way, named once.
template<typename T>
Provider<T> unboundProvider(const QString& name)
{
    return Provider<T>(name, unboundService<T>(name));
}

}  // namespace sorvantik
