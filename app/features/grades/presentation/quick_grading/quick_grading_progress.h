#pragma once

#include <QString>

namespace sorvantik {

// The progress a quick-grading screen shows: the bar's value and its two texts.
struct QuickGradingProgress
{
    double value = 0;
    // "3 von 25"
    QString positionText;
    // "12 erfasst", empty while the class size is unknown.
    QString recordedText;

    // A day's progress: the bar follows the day's recorded pupils against the class size, not
    // the position in the list.
    static QuickGradingProgress ofDay(int position, int count, int recorded, int classSize);
    // Going through a list: the bar follows the position.
    static QuickGradingProgress ofList(int position, int count);

    friend bool operator==(const QuickGradingProgress&, const QuickGradingProgress&) = default;
};

}  // namespace sorvantik
