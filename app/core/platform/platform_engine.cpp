/*
 * Holds one process-wide copy of the Engine; installing again assigns over it in place, so
 * references from platformEngine then show the new values.
 */
#include "app/core/platform/platform_engine.h"

#include "packages/core/app_error.h"

#include <optional>

namespace sorvantik {

namespace {

std::optional<Engine>& installed()
{
    static std::optional<Engine> engine;
    return engine;
}

}  // namespace

void installPlatformEngine(const Engine& engine)
{
    installed() = engine;
}

const Engine& platformEngine()
{
    if (!installed()) {
        throw StateError(QStringLiteral("Die Plattform ist noch nicht angebunden (installPlatformEngine fehlt)"));
    }
    return *installed();
}

}  // namespace sorvantik
