#pragma once

#include "app/core/presentation/keyboard/key_activator.h"
#include "app/core/presentation/keyboard/shortcut_intents.h"

#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;

namespace sorvantik {

// A key table: which activator raises which intent. Built from a catalogue group once by each of
// its users, and the one place a key event is turned into an intent.
class ShortcutBindings
{
public:
    using Entry = std::pair<KeyActivator, ShortcutIntent>;

    ShortcutBindings() = default;
    explicit ShortcutBindings(std::vector<Entry> entries);

    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

    std::optional<ShortcutIntent> intentFor(const KeyActivator& activator) const;
    // Key presses only; repeats of a held key count.
    std::optional<ShortcutIntent> dispatch(const QKeyEvent& event) const;

private:
    std::vector<Entry> m_entries;
};

}  // namespace sorvantik
