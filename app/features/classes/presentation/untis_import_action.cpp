/*
 * Turns two flags into the button's look; running is tested first, so the spinner shows even where
 * nothing is fetched on this device.
 */
#include "app/features/classes/presentation/untis_import_action.h"

namespace sorvantik {

UntisImportActionLook untisImportActionLook(bool running, bool fetchesOnDevice)
{
    if (running) {
        return UntisImportActionLook{true, true, false, QStringLiteral("Import läuft")};
    }
    if (!fetchesOnDevice) {
        return {};
    }
    return UntisImportActionLook{true, false, true, QStringLiteral("Klassen aus Untis importieren")};
}

}  // namespace sorvantik
