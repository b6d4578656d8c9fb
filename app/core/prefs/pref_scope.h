#pragma once

#include <QString>

namespace sorvantik {

// What an account wipe removes: account preferences go, device and vault preferences stay
// (the device lock removes its own vault preferences).
enum class PrefScope { device, account, vault };

QString toString(PrefScope scope);

}  // namespace sorvantik
