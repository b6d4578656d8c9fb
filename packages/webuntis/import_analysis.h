#pragma once

#include "packages/core/time/day_span.h"
#include "packages/webuntis/importable_class.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <variant>

namespace sorvantik {

// Where a full-year import took the school year's span from.
struct FromWebUntis
{
};
// WebUntis did not give the year: the local bounds were used.
struct YearUnknownAtUntis
{
};
// The import failed: the local bounds were used.
struct SyncFailed
{
    std::exception_ptr error;
};
using WindowOrigin = std::variant<FromWebUntis, YearUnknownAtUntis, SyncFailed>;

struct FullYearImport
{
    WindowOrigin origin;
    DaySpan span;
};

// Pairs that can be imported.
struct ImportCandidates
{
    QList<ImportableClass> classes;
};
// Lessons exist and every pair is linked already.
struct ImportAllLinked
{
};
// No imported lesson in the searched span.
struct ImportNoLessons
{
    DaySpan span;
};
// WebUntis does not know the year and no lessons are stored.
struct ImportYearUnknown
{
    QString label;
};
// Reading the school years failed, or the import failed and nothing is stored for the year.
struct ImportFailure
{
    std::exception_ptr error;
};
struct ImportSessionEnded
{
};
using ImportAnalysis = std::variant<ImportCandidates, ImportAllLinked, ImportNoLessons, ImportYearUnknown,
                                    ImportFailure, ImportSessionEnded>;

// Progress of long WebUntis work: a fraction from 0 to 1 and a German text.
using UntisProgress = std::function<void(double fraction, const QString& text)>;

}  // namespace sorvantik
