/*
 * Holds the lock's flags and hide time as a plain value that is changed by copying, so copyWith()
 * leaves its source untouched.
 */
#pragma once

#include "packages/core/field_patch.h"
#include "packages/core/time/instant.h"

#include <optional>

namespace sorvantik {

// The device lock at run time: on or off, unlocked or not, and when the app was hidden.
struct DeviceLockState
{
    bool enabled = false;
    bool unlocked = true;
    std::optional<Instant> backgroundedAt;

    // With the lock off this is false, whatever `unlocked` holds.
    bool isLocked() const noexcept { return enabled && !unlocked; }

    // An empty optional keeps the old flag, and a patch that is neither set nor clear keeps the
    // hide time; removing that time takes an explicit clear.
    DeviceLockState copyWith(std::optional<bool> newEnabled = std::nullopt,
                             std::optional<bool> newUnlocked = std::nullopt,
                             FieldPatch<Instant> newBackgroundedAt = {}) const
    {
        DeviceLockState copy = *this;
        copy.enabled = newEnabled.value_or(enabled);
        copy.unlocked = newUnlocked.value_or(unlocked);
        if (newBackgroundedAt.isSet()) {
            copy.backgroundedAt = newBackgroundedAt.value();
        } else if (newBackgroundedAt.isClear()) {
            copy.backgroundedAt.reset();
        }
        return copy;
    }

    friend bool operator==(const DeviceLockState&, const DeviceLockState&) = default;
};

}  // namespace sorvantik
