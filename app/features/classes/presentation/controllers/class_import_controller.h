#pragma once

#include "packages/injection/notifier.h"
#include "packages/injection/notifier_provider.h"
#include "packages/webuntis/import_analysis.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace sorvantik {

// Whether a WebUntis class analysis runs.
struct ClassImportState
{
    bool running = false;

    friend bool operator==(const ClassImportState&, const ClassImportState&) = default;
};

// Runs the analysis of a school year's WebUntis courses and shows that it runs. A controller
// whose provider was disposed or rebuilt meanwhile leaves the state alone.
class ClassImportController final : public Notifier<ClassImportState>,
                                    public std::enable_shared_from_this<ClassImportController>
{
public:
    ClassImportState build(Ref& ref) override;

    // Never throws: a failure is ImportFailure.
    QCoro::Task<ImportAnalysis> analyzeMissingClasses(QString year);

private:
    bool alive(quint64 generation) const { return ref() != nullptr && generation == m_generation; }
    void setRunning(quint64 generation, bool running);

    quint64 m_generation = 0;
};

extern const NotifierProvider<ClassImportController> classImportControllerProvider;

}  // namespace sorvantik
