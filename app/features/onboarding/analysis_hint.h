#pragma once

#include "packages/webuntis/import_analysis.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace sorvantik {

// Why the wizard's analysis found nothing to import, and the school year it may offer instead.
struct AnalysisHint
{
    QString message;
    QString detail;
    std::optional<QString> suggestedYear;

    friend bool operator==(const AnalysisHint&, const AnalysisHint&) = default;
};

// What the wizard does with an analysis of `label`.
struct AnalysisOpensMapping
{
    QList<ImportableClass> candidates;
};
struct AnalysisShowsHint
{
    AnalysisHint hint;
};
struct AnalysisShowsError
{
    QString text;
};
struct AnalysisChangesNothing
{
};
using AnalysisStepOutcome =
    std::variant<AnalysisOpensMapping, AnalysisShowsHint, AnalysisShowsError, AnalysisChangesNothing>;

AnalysisStepOutcome analysisStepOutcome(const ImportAnalysis& analysis, const QString& label);

// "Ein Fehler ist aufgetreten:", a line break and the error's text.
QString analysisErrorText(const std::exception_ptr& error);

// The label of the school year that starts a year earlier; none for a text that is no label.
std::optional<QString> previousSchoolYear(const QString& label);

}  // namespace sorvantik
