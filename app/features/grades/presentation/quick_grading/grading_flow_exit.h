#pragma once

#include <QtGlobal>

#include <optional>

class QObject;

namespace sorvantik {

// A quick-grading screen returns to the previous one; after its last pupil (`allDone`, the number
// of pupils) it says so.
void leaveGradingFlow(QObject* screen, std::optional<qsizetype> allDone);

}  // namespace sorvantik
