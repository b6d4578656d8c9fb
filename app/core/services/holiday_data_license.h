#pragma once

namespace sorvantik {

// Adds the holiday data source's notice to the licences shown to the teacher.
void registerHolidayDataLicense();

}  // namespace sorvantik
