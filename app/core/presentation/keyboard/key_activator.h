#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

namespace sorvantik {

// One trigger key with the four modifiers. The keypad flag and Num Lock play no part, and a held
// key's repeats trigger like its first press.
struct KeyActivator
{
    Qt::Key key = Qt::Key_unknown;
    bool control = false;
    bool meta = false;
    bool alt = false;
    bool shift = false;

    static KeyActivator fromEvent(const QKeyEvent& event);
    friend bool operator==(const KeyActivator&, const KeyActivator&) = default;
};

// The German key text the reference shows: modifiers in the order "Strg", "Cmd", "Alt",
// "Umschalt", then the key's German name (or the platform's label of a key without one), joined
// with "+".
QString keyLabel(const KeyActivator& activator);

}  // namespace sorvantik
