#pragma once

#include "packages/core/text/terminology.h"

#include <QList>
#include <QString>

namespace sorvantik {

// One choice of the semester controls: the filter value (1, 2, or 0 for the whole year) and its
// label.
struct SemesterChoice
{
    int value = 0;
    QString label;
    friend bool operator==(const SemesterChoice&, const SemesterChoice&) = default;
};

// The three choices in their order, in the country's wording; compact ones abbreviate.
class SemesterLabels
{
public:
    SemesterLabels() = delete;

    static QList<SemesterChoice> choices(const Terminology& words, bool compact);
    // The chips are compact below 380, the app bar's segments below 450.
    static bool chipsCompact(double width) { return width < 380; }
    static bool segmentsCompact(double width) { return width < 450; }
};

}  // namespace sorvantik
