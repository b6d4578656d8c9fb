/*
 * Runs the WebUntis class analysis and publishes its progress as notifier state. Each run
 * remembers the generation it started in, and report drops an update once that generation has
 * passed.
 */
#include "app/features/onboarding/onboarding_import_controller.h"

#include "app/core/providers/neighbour_providers.h"
#include "packages/injection/container.h"

namespace sorvantik {

OnboardingImportState OnboardingImportController::build(Ref& ref)
{
    ++m_generation;
    // Suppose a run starts in generation 1. Disposal raises the counter to 2 and a rebuild to 3,
    // so reports carrying 1 are ignored. The comparison in the callback keeps a late disposal from
    // ending a newer generation.
    const quint64 generation = m_generation;
    ref.onDispose([this, generation] {
        if (m_generation == generation) {
            ++m_generation;
        }
    });
    return OnboardingImportState{};
}

void OnboardingImportController::report(quint64 generation, OnboardingImportState state)
{
    if (live(generation)) {
        setState(std::move(state));
    }
}

QCoro::Task<ImportAnalysis> OnboardingImportController::analyzeMissingClasses(QString label)
{
    // Keeps the controller alive while the coroutine is suspended.
    const std::shared_ptr<OnboardingImportController> self = shared_from_this();
    const quint64 generation = m_generation;
    report(generation,
           OnboardingImportState{true, 0, QStringLiteral("Analysiere Stundenplan für das gesamte Schuljahr…")});
    try {
        Ref* owner = ref();
        if (owner == nullptr) {
            co_return ImportAnalysis(ImportSessionEnded{});
        }
        const std::shared_ptr<IWebUntisSync> port = owner->container().read(webUntisSyncPortProvider);
        // The progress callback holds the controller weakly, so storing it in the port does not
        // extend the controller's life.
        const std::weak_ptr<OnboardingImportController> weak = self;
        UntisProgress progress = [weak, generation](double fraction, const QString& text) {
            if (const std::shared_ptr<OnboardingImportController> controller = weak.lock()) {
                controller->report(generation, OnboardingImportState{true, fraction, text});
            }
        };
        ImportAnalysis analysis = co_await port->analyzeMissingClassesForYear(label, std::move(progress));
        self->report(generation, OnboardingImportState{});
        co_return analysis;
    } catch (...) {
        // The idle state is restored on failure too; otherwise running would stay true and block
        // another try.
        self->report(generation, OnboardingImportState{});
        co_return ImportAnalysis(ImportFailure{std::current_exception()});
    }
}

const NotifierProvider<OnboardingImportController>
    onboardingImportControllerProvider(QStringLiteral("onboardingImportControllerProvider"),
                                       [] { return std::make_shared<OnboardingImportController>(); });

}  // namespace sorvantik
