#pragma once

#include "app/features/timetable/timetable_week.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// A shown week that reaches into another school year than the viewed one.
struct SchoolYearBannerState
{
    // The other year's label.
    QString label;
    // The other year starts in a later calendar year than the viewed one.
    bool isLater = false;
    // All five days belong to the other year.
    bool wholeWeek = false;

    // None when no day of the week belongs to another year.
    static std::optional<SchoolYearBannerState> compute(const QList<TimetableDayData>& days,
                                                        const QString& viewedLabel);

    friend bool operator==(const SchoolYearBannerState&, const SchoolYearBannerState&) = default;
};

}  // namespace sorvantik
