/*
 * Merges three sets of school-year labels into one; a label found in several of them appears once.
 */
#include "packages/school_year/existing_years.h"

namespace sorvantik {

QSet<QString> existingSchoolYears(const QSet<QString>& classYears, const QSet<QString>& storedYears,
                                  const QSet<QString>& holidayYears)
{
    QSet<QString> years = classYears;
    years.unite(storedYears);
    years.unite(holidayYears);
    return years;
}

}  // namespace sorvantik
