/*
 * Looks up the intent of a key press by linear search over the entries.
 */
#include "app/core/presentation/keyboard/shortcut_bindings.h"

#include <QKeyEvent>

namespace sorvantik {

ShortcutBindings::ShortcutBindings(std::vector<Entry> entries)
    : m_entries(std::move(entries))
{
}

std::optional<ShortcutIntent> ShortcutBindings::intentFor(const KeyActivator& activator) const
{
    // The first match wins: if two entries share a key and modifiers, the later one is never
    // reached.
    for (const auto& [key, intent] : m_entries) {
        if (key == activator) {
            return intent;
        }
    }
    return std::nullopt;
}

std::optional<ShortcutIntent> ShortcutBindings::dispatch(const QKeyEvent& event) const
{
    if (event.type() != QEvent::KeyPress) {
        return std::nullopt;
    }
    return intentFor(KeyActivator::fromEvent(event));
}

}  // namespace sorvantik
