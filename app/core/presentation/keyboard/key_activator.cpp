/*
 * Reduces a key event to a comparable key with four modifier flags, and turns such a key into
 * German text. Event matching and the shown labels thus start from the same value, while the label
 * table plays no part in matching.
 */
#include "app/core/presentation/keyboard/key_activator.h"

#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>

namespace sorvantik {

namespace {

const QHash<int, QString>& keyNames()
{
    // Return and the keypad's Enter share one label but stay different keys, so a table that wants
    // both must list both.
    static const QHash<int, QString> names{
        {Qt::Key_Left, QStringLiteral("Pfeil links")}, {Qt::Key_Right, QStringLiteral("Pfeil rechts")},
        {Qt::Key_Up, QStringLiteral("Pfeil hoch")},    {Qt::Key_Down, QStringLiteral("Pfeil runter")},
        {Qt::Key_Home, QStringLiteral("Pos1")},        {Qt::Key_End, QStringLiteral("Ende")},
        {Qt::Key_Escape, QStringLiteral("Esc")},       {Qt::Key_Backspace, QStringLiteral("Rücktaste")},
        {Qt::Key_Delete, QStringLiteral("Entf")},      {Qt::Key_Return, QStringLiteral("Enter")},
        {Qt::Key_Enter, QStringLiteral("Enter")},      {Qt::Key_Space, QStringLiteral("Leertaste")},
        {Qt::Key_Tab, QStringLiteral("Tab")},
    };
    return names;
}

}  // namespace

KeyActivator KeyActivator::fromEvent(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return {
        .key = Qt::Key(event.key()),
        .control = modifiers.testFlag(Qt::ControlModifier),
        .meta = modifiers.testFlag(Qt::MetaModifier),
        .alt = modifiers.testFlag(Qt::AltModifier),
        .shift = modifiers.testFlag(Qt::ShiftModifier),
    };
}

QString keyLabel(const KeyActivator& activator)
{
    QStringList parts;
    if (activator.control) {
        parts.append(QStringLiteral("Strg"));
    }
    if (activator.meta) {
        parts.append(QStringLiteral("Cmd"));
    }
    if (activator.alt) {
        parts.append(QStringLiteral("Alt"));
    }
    if (activator.shift) {
        parts.append(QStringLiteral("Umschalt"));
    }
    // A key outside the table falls back to Qt's own text. Control, Shift and Delete give
    // "Strg+Umschalt+Entf"; F5, which has no entry, comes out as "F5".
    const auto named = keyNames().constFind(activator.key);
    parts.append(named != keyNames().cend() ? *named : QKeySequence(activator.key).toString(QKeySequence::NativeText));
    return parts.join(QLatin1Char('+'));
}

}  // namespace sorvantik
