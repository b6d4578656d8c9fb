/*
 * Runs the analysis and mirrors in the notifier's state whether it is running. Each build starts a
 * new generation, and an analysis remembers the one it began in. State changes go through
 * `setRunning`, which drops those of an older generation, while the analysis itself still returns
 * its result.
 */
#include "app/features/classes/presentation/controllers/class_import_controller.h"

#include "app/core/providers/neighbour_providers.h"
#include "packages/injection/container.h"

namespace sorvantik {

ClassImportState ClassImportController::build(Ref& ref)
{
    // A rebuild ends every analysis begun before it, as far as the state goes.
    ++m_generation;
    const quint64 generation = m_generation;
    // If a later build has already raised the generation, this disposal must not raise it again,
    // or it would cut off that build's analyses.
    ref.onDispose([this, generation] {
        if (m_generation == generation) {
            ++m_generation;
        }
    });
    return ClassImportState{};
}

void ClassImportController::setRunning(quint64 generation, bool running)
{
    if (alive(generation)) {
        setState(ClassImportState{running});
    }
}

QCoro::Task<ImportAnalysis> ClassImportController::analyzeMissingClasses(QString year)
{
    // Keeps the controller alive until the coroutine ends, even if its provider lets go of it
    // during the wait.
    const std::shared_ptr<ClassImportController> self = shared_from_this();
    const quint64 generation = m_generation;
    setRunning(generation, true);
    try {
        Ref* owner = ref();
        // Without a ref, the `setRunning` above had no effect, so there is no flag to reset.
        if (owner == nullptr) {
            co_return ImportAnalysis(ImportSessionEnded{});
        }
        const std::shared_ptr<IWebUntisSync> port = owner->container().read(webUntisSyncPortProvider);
        // Held weakly so that a stored progress callback does not keep the controller alive.
        const std::weak_ptr<ClassImportController> weak = self;
        UntisProgress progress = [weak, generation](double, const QString&) {
            if (const std::shared_ptr<ClassImportController> controller = weak.lock()) {
                controller->setRunning(generation, true);
            }
        };
        ImportAnalysis analysis = co_await port->analyzeMissingClassesForYear(year, std::move(progress));
        self->setRunning(generation, false);
        co_return analysis;
    } catch (...) {
        self->setRunning(generation, false);
        co_return ImportAnalysis(ImportFailure{std::current_exception()});
    }
}

const NotifierProvider<ClassImportController>
    classImportControllerProvider(QStringLiteral("classImportControllerProvider"),
                                  [] { return std::make_shared<ClassImportController>(); });

}  // namespace sorvantik
