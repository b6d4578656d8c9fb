#pragma once

#include <QSet>
#include <QString>

namespace sorvantik {

// Every school year the account holds something of: classes, stored bounds or holidays.
QSet<QString> existingSchoolYears(const QSet<QString>& classYears, const QSet<QString>& storedYears,
                                  const QSet<QString>& holidayYears);

}  // namespace sorvantik
