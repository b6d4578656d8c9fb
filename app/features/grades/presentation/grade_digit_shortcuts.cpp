/*
 * Builds a key table from a scale's options, walking them in order and binding the digits their
 * labels show.
 */
#include "app/features/grades/presentation/grade_digit_shortcuts.h"

#include <array>

namespace sorvantik {

ShortcutBindings GradeDigitShortcuts::bindings(const QList<GradeOption>& options)
{
    // The activator ignores the keypad flag, so Qt::Key_0 … Qt::Key_9 serve both rows.
    std::vector<ShortcutBindings::Entry> entries;
    std::array<bool, 10> bound{};
    for (const GradeOption& option : options) {
        // A label such as "10" or "A" is passed over, since one key press cannot stand for it.
        if (option.label.size() != 1 || option.label.front() < u'0' || option.label.front() > u'9') {
            continue;
        }
        const int digit = option.label.front().unicode() - u'0';
        // A second option labelled "3" must not take the key from the first.
        if (bound[digit]) {
            continue;
        }
        bound[digit] = true;
        entries.emplace_back(KeyActivator{.key = Qt::Key(Qt::Key_0 + digit)},
                             SelectGradeIntent{option.value, option.label});
    }
    return ShortcutBindings(std::move(entries));
}

}  // namespace sorvantik
