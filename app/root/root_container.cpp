#include "app/root/root_container.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

std::unique_ptr<Container>& held()
{
    // Never destroyed: services in it may still be referenced while the process ends.
    static auto* container = new std::unique_ptr<Container>();
    return *container;
}

}  // namespace

Container& rootContainer()
{
    if (!held()) {
        throw StateError(QStringLiteral("Der Root-Container existiert erst nach dem Start"));
    }
    return *held();
}

bool hasRootContainer()
{
    return held() != nullptr;
}

Container& keepRootContainer(std::unique_ptr<Container> container)
{
    if (held()) {
        throw StateError(QStringLiteral("Der Root-Container wird nur einmal angelegt"));
    }
    held() = std::move(container);
    return *held();
}

}  // namespace sorvantik
