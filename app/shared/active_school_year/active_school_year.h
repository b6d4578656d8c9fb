#pragma once

#include "packages/injection/container.h"
#include "packages/school_year/active_year_state.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace sorvantik {

// Switches the viewed school year for a screen (context: an object of that screen; container: its
// session container) and answers whether it switched. On success the year's holidays are loaded
// in the background; a failed switch shows its toast ("Schuljahr konnte nicht gewechselt
// werden.", the read-only notice, nothing when busy). A screen that is gone meanwhile gets no
// feedback and no holiday loading.
QCoro::Task<bool> switchActiveSchoolYear(QObject* context, Container& container, QString label,
                                         YearChoiceReason reason);

// Makes sure the year's holidays are downloaded, with toasts while the screen is still shown: the
// start of a download, its success, or its failure. Cached holidays, and a failure before any
// download started, show nothing (a failure is logged). Never throws.
QCoro::Task<void> ensureHolidaysForYear(QObject* context, Container& container, QString label);

}  // namespace sorvantik
