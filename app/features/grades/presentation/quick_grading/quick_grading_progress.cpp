/*
 * Builds the bar value and texts for going through a day or a list.
 */
#include "app/features/grades/presentation/quick_grading/quick_grading_progress.h"

namespace sorvantik {

namespace {

// The position is zero-based: position 2 of 25 reads "3 von 25".
QString positionOf(int position, int count)
{
    return QStringLiteral("%1 von %2").arg(position + 1).arg(count);
}

}  // namespace

QuickGradingProgress QuickGradingProgress::ofDay(int position, int count, int recorded, int classSize)
{
    QuickGradingProgress progress;
    progress.positionText = positionOf(position, count);
    // Below 1 the value stays 0 and recordedText empty, which also avoids dividing by zero.
    if (classSize >= 1) {
        progress.value = double(recorded) / classSize;
        progress.recordedText = QStringLiteral("%1 erfasst").arg(recorded);
    }
    return progress;
}

QuickGradingProgress QuickGradingProgress::ofList(int position, int count)
{
    QuickGradingProgress progress;
    progress.positionText = positionOf(position, count);
    progress.value = count > 0 ? double(position + 1) / count : 0;
    return progress;
}

}  // namespace sorvantik
