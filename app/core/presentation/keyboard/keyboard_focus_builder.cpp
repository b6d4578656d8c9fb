/*
 * Keeps one flag up to date: whether the keyboard ring of the watched item shows. Focus changes of
 * that item and mode changes of the highlight both end in update(), which asks the highlight
 * again. Until componentComplete() has looked up the highlight, the flag stays false.
 */
#include "app/core/presentation/keyboard/keyboard_focus_builder.h"

#include "app/core/presentation/keyboard/focus_highlight.h"

namespace sorvantik {

KeyboardFocusBuilder::KeyboardFocusBuilder(QQuickItem* parent)
    : QQuickItem(parent)
{
}

QQuickItem* KeyboardFocusBuilder::watched() const
{
    return m_focusItem ? m_focusItem.data() : const_cast<KeyboardFocusBuilder*>(this);
}

void KeyboardFocusBuilder::setFocusItem(QQuickItem* item)
{
    if (m_focusItem == item) {
        return;
    }
    m_focusItem = item;
    attach();
    Q_EMIT focusItemChanged();
    Q_EMIT watchedChanged();
}

void KeyboardFocusBuilder::componentComplete()
{
    QQuickItem::componentComplete();
    m_highlight = FocusHighlight::of(this);
    if (m_highlight) {
        connect(m_highlight, &FocusHighlight::modeChanged, this, &KeyboardFocusBuilder::update);
    }
    attach();
}

void KeyboardFocusBuilder::attach()
{
    // The old connections go first, so that exactly one item drives the ring and a replaced item's
    // end no longer resets the watch.
    disconnect(m_focusConnection);
    disconnect(m_goneConnection);
    QQuickItem* item = watched();
    m_focusConnection = connect(item, &QQuickItem::activeFocusChanged, this, &KeyboardFocusBuilder::update);
    if (item != this) {
        // A caller's item that goes hands the watch back to this one.
        m_goneConnection = connect(item, &QObject::destroyed, this, [this] {
            m_focusItem = nullptr;
            attach();
            Q_EMIT focusItemChanged();
            Q_EMIT watchedChanged();
        });
    }
    // The new item may differ in focus from the old one, so the flag is recomputed at once;
    // ringVisibleChanged can therefore come before focusItemChanged and watchedChanged.
    update();
}

void KeyboardFocusBuilder::update()
{
    const bool visible = m_highlight && m_highlight->keyboardFocusVisible(watched());
    if (visible != m_ringVisible) {
        m_ringVisible = visible;
        Q_EMIT ringVisibleChanged();
    }
}

}  // namespace sorvantik
