#pragma once

#include <QSizeF>

namespace sorvantik {

// How a quick-grading screen arranges its body: compact below a height of 600, wide when also at
// least 640 across. A body that is not compact is never wide.
struct GradingFlowLayout
{
    bool compact = false;
    bool wide = false;

    static GradingFlowLayout of(QSizeF maxSize);
    friend bool operator==(const GradingFlowLayout&, const GradingFlowLayout&) = default;
};

}  // namespace sorvantik
