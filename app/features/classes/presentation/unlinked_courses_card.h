#pragma once

#include <QString>

namespace sorvantik {

// What the card over the classes shows for WebUntis courses without a class.
struct UnlinkedCoursesCardLook
{
    bool shown = false;
    // "1 WebUntis-Kurs ohne Klasse", "3 WebUntis-Kurse ohne Klasse"; empty while hidden.
    QString text;

    friend bool operator==(const UnlinkedCoursesCardLook&, const UnlinkedCoursesCardLook&) = default;
};

// Shown where WebUntis is fetched on this device, for the current school year, and only with a
// count above 0 (its last known value; 0 while none is known).
UnlinkedCoursesCardLook unlinkedCoursesCardLook(bool fetchesOnDevice, bool currentYear, int count);

}  // namespace sorvantik
