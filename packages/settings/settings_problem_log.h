#pragma once

namespace sorvantik {

// Installs, for the whole process, the settings problem hook that logs each setting that is
// stored but cannot be read as a warning.
void wireSettingsProblemLog();

}  // namespace sorvantik
