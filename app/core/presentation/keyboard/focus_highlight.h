#pragma once

#include <QInputDevice>
#include <QObject>
#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

// Whether focus rings show: the strategy `FocusVisibility` sets from the user's last input, and
// the mode derived from it. One per QML engine; views that draw their own ring ask
// `keyboardFocusVisible` and follow `modeChanged`.
class FocusHighlight : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Strategy strategy READ strategy NOTIFY strategyChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)

public:
    enum class Strategy { automatic, alwaysTraditional, alwaysTouch };
    Q_ENUM(Strategy)
    enum class Mode { traditional, touch };
    Q_ENUM(Mode)

    explicit FocusHighlight(QObject* parent = nullptr);

    Strategy strategy() const { return m_strategy; }
    // Automatic follows the last input: touch after a touch screen, traditional otherwise and
    // before any input.
    Mode mode() const;

    // The inputs `FocusVisibility` reports, and its end.
    void noteKeyPress();
    void notePointerPress(QInputDevice::DeviceType type);
    void reset();

    // The strategy a press of that kind of device sets: a mouse, stylus or touchpad hides the
    // rings, a touch screen or an unknown device leaves the decision to the last input.
    static Strategy strategyForPointer(QInputDevice::DeviceType type);

    Q_INVOKABLE bool keyboardFocusVisible(QQuickItem* item) const;

    // The instance of the object's QML engine; null outside an engine.
    static FocusHighlight* of(const QObject* object);

Q_SIGNALS:
    void strategyChanged();
    void modeChanged();

private:
    void update(Strategy strategy, bool lastInputTouch);

    Strategy m_strategy = Strategy::automatic;
    bool m_lastInputTouch = false;
};

// The item has the focus and the rings show now.
bool keyboardFocusVisible(const QQuickItem* item);

}  // namespace sorvantik
