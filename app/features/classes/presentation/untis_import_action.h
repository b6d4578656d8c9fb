#pragma once

#include <QString>

namespace sorvantik {

// The app bar's WebUntis import button: a disabled spinner while an import runs, else the
// import button where WebUntis is fetched on this device, else nothing.
struct UntisImportActionLook
{
    bool shown = false;
    bool spinner = false;
    bool enabled = false;
    QString tooltip;

    friend bool operator==(const UntisImportActionLook&, const UntisImportActionLook&) = default;
};

UntisImportActionLook untisImportActionLook(bool running, bool fetchesOnDevice);

}  // namespace sorvantik
