/*
 * Decides whether focus rings are drawn, from the latest kind of input. Key presses, pointer
 * presses and the reset all pass through `update`, which stores the strategy and the touch flag
 * together, then signals what differs. The mode is not stored but worked out from those two fields
 * on request. Items reach the instance through their QML engine; without an engine the ring counts
 * as hidden.
 */
#include "app/core/presentation/keyboard/focus_highlight.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace sorvantik {

FocusHighlight::FocusHighlight(QObject* parent)
    : QObject(parent)
{
}

FocusHighlight::Mode FocusHighlight::mode() const
{
    switch (m_strategy) {
    case Strategy::alwaysTraditional:
        return Mode::traditional;
    case Strategy::alwaysTouch:
        return Mode::touch;
    case Strategy::automatic:
        break;
    }
    return m_lastInputTouch ? Mode::touch : Mode::traditional;
}

void FocusHighlight::noteKeyPress()
{
    update(Strategy::alwaysTraditional, false);
}

void FocusHighlight::notePointerPress(QInputDevice::DeviceType type)
{
    update(strategyForPointer(type), type == QInputDevice::DeviceType::TouchScreen);
}

void FocusHighlight::reset()
{
    // The touch flag is kept, so the last input decides again: after a mouse press (alwaysTouch,
    // flag false) a reset turns the mode from touch back to traditional.
    update(Strategy::automatic, m_lastInputTouch);
}

void FocusHighlight::update(Strategy strategy, bool lastInputTouch)
{
    // The old mode has to be read before the fields change. A first touch screen press keeps the
    // strategy automatic but flips the flag, so `modeChanged` fires without `strategyChanged`.
    const Mode before = mode();
    const bool strategyChanges = strategy != m_strategy;
    m_strategy = strategy;
    m_lastInputTouch = lastInputTouch;
    if (strategyChanges) {
        Q_EMIT strategyChanged();
    }
    if (mode() != before) {
        Q_EMIT modeChanged();
    }
}

FocusHighlight::Strategy FocusHighlight::strategyForPointer(QInputDevice::DeviceType type)
{
    switch (type) {
    case QInputDevice::DeviceType::Mouse:
    case QInputDevice::DeviceType::Puck:
    case QInputDevice::DeviceType::TouchPad:
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
        return Strategy::alwaysTouch;
    default:
        return Strategy::automatic;
    }
}

bool FocusHighlight::keyboardFocusVisible(QQuickItem* item) const
{
    return item != nullptr && item->hasActiveFocus() && mode() == Mode::traditional;
}

FocusHighlight* FocusHighlight::of(const QObject* object)
{
    QQmlEngine* engine = object != nullptr ? qmlEngine(object) : nullptr;
    if (engine == nullptr) {
        return nullptr;
    }
    static const int typeId = qmlTypeId("Sorvantik.Keyboard", 1, 0, "FocusHighlight");
    return engine->singletonInstance<FocusHighlight*>(typeId);
}

bool keyboardFocusVisible(const QQuickItem* item)
{
    const FocusHighlight* highlight = FocusHighlight::of(item);
    return highlight != nullptr && highlight->keyboardFocusVisible(const_cast<QQuickItem*>(item));
}

}  // namespace sorvantik
