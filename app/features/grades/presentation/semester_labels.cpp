/*
 * Builds the choices in display order, with the whole year (0) last; the compact flag changes the
 * wording, never the values.
 */
#include "app/features/grades/presentation/semester_labels.h"

namespace sorvantik {

QList<SemesterChoice> SemesterLabels::choices(const Terminology& words, bool compact)
{
    const QString& semester = compact ? words.periodShort : words.period;
    return {
        {1, QStringLiteral("1. ") + semester},
        {2, QStringLiteral("2. ") + semester},
        {0, compact ? QStringLiteral("Jahr") : QStringLiteral("Schuljahr")},
    };
}

}  // namespace sorvantik
