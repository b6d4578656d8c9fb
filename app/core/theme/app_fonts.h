#pragma once

namespace sorvantik {

// Makes the embedded Roboto and Material Icons fonts known to the process (once).
void loadAppFonts();
// Adds the licences of both fonts to the licence registry.
void registerFontLicenses();

}  // namespace sorvantik
