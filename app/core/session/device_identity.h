#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

class Container;

// What the start saw of the keychain's device mark. `decides` false: nothing is decided on it.
struct DeviceMarkSighting
{
    bool decides = false;
    std::optional<QString> mark;

    friend bool operator==(const DeviceMarkSighting&, const DeviceMarkSighting&) = default;
};

// At every start, first of all: compares the device identity ("sync_client_id") with its copy in
// the keychain and keeps, adopts or renews it; a renewal marks the keychain as an earlier
// installation's ("earlier_install_pending"). Never fails.
QCoro::Task<DeviceMarkSighting> bindDeviceIdentity(Container& root);

// After the earlier installation's clean-up: writes the identity as the device mark, reads it
// back and notes it armed. Never fails.
QCoro::Task<void> armDeviceMark(Container& root, DeviceMarkSighting sighting);

}  // namespace sorvantik
