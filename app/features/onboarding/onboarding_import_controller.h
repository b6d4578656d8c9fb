#pragma once

#include "packages/injection/notifier.h"
#include "packages/injection/notifier_provider.h"
#include "packages/webuntis/import_analysis.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace sorvantik {

// The progress of the wizard's class analysis.
struct OnboardingImportState
{
    bool running = false;
    double progress = 0;
    QString message;

    friend bool operator==(const OnboardingImportState&, const OnboardingImportState&) = default;
};

// Imports a school year from WebUntis and finds the classes not linked yet, reporting progress.
// A controller whose provider was disposed or rebuilt meanwhile leaves the state alone.
class OnboardingImportController final : public Notifier<OnboardingImportState>,
                                         public std::enable_shared_from_this<OnboardingImportController>
{
public:
    OnboardingImportState build(Ref& ref) override;

    // Never throws: a failure is ImportFailure.
    QCoro::Task<ImportAnalysis> analyzeMissingClasses(QString label);

private:
    bool live(quint64 generation) const { return ref() != nullptr && generation == m_generation; }
    void report(quint64 generation, OnboardingImportState state);

    quint64 m_generation = 0;
};

// Session: the controller of the wizard's analysis.
extern const NotifierProvider<OnboardingImportController> onboardingImportControllerProvider;

}  // namespace sorvantik
