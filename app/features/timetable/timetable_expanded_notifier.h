#pragma once

#include "packages/injection/notifier.h"

namespace sorvantik {

// Whether the week grid shows its later periods ("Spätere Stunden anzeigen"); off at first.
class TimetableExpandedNotifier final : public Notifier<bool>
{
public:
    bool build(Ref&) override { return false; }

    // Flips the switch; returns the new value.
    bool toggle()
    {
        setState(!state());
        return state();
    }
};

}  // namespace sorvantik
