#pragma once

#include "packages/core/app_error.h"
#include "packages/injection/provider.h"

#include <QString>

#include <functional>

namespace sorvantik {

// Which container is building: false everywhere except in a session container, which overrides
// it with true. The only way a provider learns its container's role.
inline const Provider<bool> isSessionContainerProvider(QStringLiteral("isSessionContainerProvider"),
                                                       [](Ref&) { return false; });

QString rootSharedMisuse(const QString& name);
QString sessionOnlyMisuse(const QString& name);
QString compositionPortMisuse(const QString& name);

// Built once, in the root container; a session container gets the root's instance as an
// override and fails when it would build its own.
template<typename T>
Provider<T> rootShared(const QString& name, std::function<T(Ref&)> build)
{
    return Provider<T>(name, [name, build = std::move(build)](Ref& ref) -> T {
        if (ref.watch(isSessionContainerProvider)) {
            throw StateError(rootSharedMisuse(name));
        }
        return build(ref);
    });
}

// Built only in a session container; the root container fails instead of making an instance
// that no session owns.
template<typename T>
Provider<T> sessionOnly(const QString& name, std::function<T(Ref&)> build)
{
    return Provider<T>(name, [name, build = std::move(build)](Ref& ref) -> T {
        if (!ref.watch(isSessionContainerProvider)) {
            throw StateError(sessionOnlyMisuse(name));
        }
        return build(ref);
    });
}

// An interface that one part declares and the composition root binds by an override in the
// session container; it never builds itself.
template<typename T>
Provider<T> compositionPort(const QString& name)
{
    return Provider<T>(name, [name](Ref&) -> T { throw StateError(compositionPortMisuse(name)); });
}

}  // namespace sorvantik
