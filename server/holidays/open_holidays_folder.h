#pragma once

#include "server/holidays/holiday_catalog.h"

#include <QString>

namespace sorvantik::server {

// The OpenHolidays data set as its CSV files are published: one folder per country (de/, at/, ch/)
// with subdivisions.csv, optionally groups.csv, and holidays/*.csv. `read` turns it into the
// catalog GET /holidays serves: per region (by its ISO 3166-2 code) the types Public and School,
// country-wide rows under the country's code, the German name (else the first one given).
//
// A row for part of a region only (some districts, some school types, a comment such as
// "französischsprachig") keeps that part in parentheses after its name, so the teacher can tell
// variants of the same holidays apart and hide the one that does not apply. Rows tagged
// "Exception" (the islands of Schleswig-Holstein, one Gymnasium) are left out; public holidays
// that hold only in some districts of a canton are not the canton's.
class OpenHolidaysFolder
{
public:
    // Input bounds, checked before a file is read.
    static constexpr int kMaxFiles = 256;
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr qint64 kMaxTotalBytes = 16 * 1024 * 1024;
    static constexpr int kMaxRows = 100'000;
    static constexpr qsizetype kMaxLineLength = 64 * 1024;

    // The credit the data's licence asks for; travels with the catalog.
    static QString attribution();

    // Whether the path is a folder holding at least one country of the data set.
    static bool isDataSet(const QString& path);

    // Reads and checks every file before anything is taken; throws HolidayDataError naming the file
    // and the line of the first bad row. Works on resource paths (":/…") too.
    static HolidayCatalog read(const QString& folder);
};

}  // namespace sorvantik::server
