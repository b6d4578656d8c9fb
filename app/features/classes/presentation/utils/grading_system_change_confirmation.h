#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace sorvantik {

// The question's text for `count` grades that carry a value.
QString gradingSystemChangeMessage(int count);

// Before a class's grading systems change: yes when neither changes or no grade of the class
// carries a value; otherwise the teacher is asked (a dismissed question, or a screen that went
// meanwhile, answers no). Reading the grades fails through.
QCoro::Task<bool> confirmGradingSystemChangeIfNeeded(QObject* context, Container& container,
                                                     SchoolClassEntity schoolClass, QString examSystemId,
                                                     QString participationSystemId);

}  // namespace sorvantik
