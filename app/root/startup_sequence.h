#pragma once

#include "app/core/platform/engine.h"
#include "app/core/platform/key_value_store.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace sorvantik {

// What the start-up sequence reaches outside itself. The entry point fills it with the real
// parts (productionStartup); tests hand in their own.
struct StartupEnvironment
{
    // The host's window, channels and plug-ins: the version plug-in is read at start, and the root
    // container gets the engine as its platformEngineProvider.
    Engine engine;
    // The build line goes to the standard output in every build kind.
    std::function<void(const QString& line)> printLine;
    std::function<QCoro::Task<std::shared_ptr<KeyValueStore>>()> openKeyValueStore;
    // Keeps the new root container for the rest of the process.
    std::function<Container&(std::unique_ptr<Container>)> keepRootContainer;
    // Start-up recovery of the account and session layer; without that layer in the build there
    // is no session to recover and the step is left out.
    std::function<QCoro::Task<void>(Container& root)> recoverAtStart;
    // Shows the root view over a scope bound to the root container.
    std::function<void(Container& root)> mountRootView;
};

// "sorvantik build=" and the build id.
QString buildLine();

// The start-up sequence: settings problem log, build line, app version, licence notice,
// preferences, root container with its overrides (preferences, platform engine, the router as the
// device lock's navigator, the session controller as session closer and session presence), screen protection
// (not awaited),
// recovery (awaited), root view. It catches nothing: a failure ends it before the root view.
QCoro::Task<void> bootAndRun(StartupEnvironment environment);

// The real parts over the host's engine.
StartupEnvironment productionStartup(const Engine& engine);

}  // namespace sorvantik
