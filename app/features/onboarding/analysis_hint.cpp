/*
 * Turns the result of a class analysis into what the wizard shows next: the mapping step, a hint,
 * an error text or no change. analysisStepOutcome tests the alternatives of the result one after
 * another and uses the other two public functions for error texts and for the year to offer
 * instead.
 */
#include "app/features/onboarding/analysis_hint.h"

#include "app/core/utils/dates/date_helper.h"
#include "packages/core/app_error.h"
#include "packages/core/school_year/school_year_label.h"

namespace sorvantik {

namespace {

QString textOf(const std::exception_ptr& error)
{
    if (!error) {
        return QStringLiteral("Unbekannter Fehler");
    }
    // Rethrowing is the way to get at the type behind an exception_ptr. AppError comes first so
    // that its own message is used; an exception of an unknown type falls through to the general
    // text below.
    try {
        std::rethrow_exception(error);
    } catch (const AppError& failure) {
        return failure.message();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QStringLiteral("Unbekannter Fehler");
}

}  // namespace

QString analysisErrorText(const std::exception_ptr& error)
{
    return QStringLiteral("Ein Fehler ist aufgetreten:\n") + textOf(error);
}

std::optional<QString> previousSchoolYear(const QString& label)
{
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    if (!parsed) {
        return std::nullopt;
    }
    return parsed->previous().label();
}

AnalysisStepOutcome analysisStepOutcome(const ImportAnalysis& analysis, const QString& label)
{
    if (const auto* candidates = std::get_if<ImportCandidates>(&analysis)) {
        return AnalysisOpensMapping{candidates->classes};
    }
    // The year on offer is the one before the label WebUntis did not know. The branch without
    // lessons has just a span in its result, so it works from the label passed in.
    if (const auto* unknown = std::get_if<ImportYearUnknown>(&analysis)) {
        return AnalysisShowsHint{AnalysisHint{
            QStringLiteral("WebUntis kennt das Schuljahr ") + unknown->label + QStringLiteral(" noch nicht."),
            QStringLiteral("Das ist normal, solange das kommende Jahr dort nicht angelegt ist."),
            previousSchoolYear(unknown->label)}};
    }
    if (const auto* empty = std::get_if<ImportNoLessons>(&analysis)) {
        return AnalysisShowsHint{AnalysisHint{
            QStringLiteral("Im Zeitraum ") + DateHelper::formatDayMonthYear(empty->span.start()) + QStringLiteral(" – ")
                + DateHelper::formatDayMonthYear(empty->span.end()) + QStringLiteral(" liegen keine Stunden."),
            QStringLiteral("Möglich, wenn das Schuljahr noch nicht geplant ist oder dir dort noch keine Klassen "
                           "zugeteilt sind."),
            previousSchoolYear(label)}};
    }
    // No year is suggested here, because the classes were found and are linked already.
    if (std::holds_alternative<ImportAllLinked>(analysis)) {
        return AnalysisShowsHint{AnalysisHint{QStringLiteral("Alle Kurse sind bereits mit Klassen verknüpft."),
                                              QStringLiteral("Es gibt nichts zu importieren."), std::nullopt}};
    }
    if (const auto* failure = std::get_if<ImportFailure>(&analysis)) {
        return AnalysisShowsError{analysisErrorText(failure->error)};
    }
    // Reached by the remaining results, such as ImportSessionEnded, for which the wizard leaves
    // its display as it is.
    return AnalysisChangesNothing{};
}

}  // namespace sorvantik
