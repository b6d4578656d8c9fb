/*
 * Feeds the application's key and pointer presses to the engine's FocusHighlight through an event
 * filter on the application object. The filter goes in once the item is complete and comes out in
 * the destructor, which also resets the highlight. Without a highlight, events pass by unexamined.
 */
#include "app/core/presentation/keyboard/focus_visibility.h"

#include "app/core/presentation/keyboard/focus_highlight.h"

#include <QCoreApplication>
#include <QPointerEvent>
#include <QPointingDevice>

namespace sorvantik {

FocusVisibility::FocusVisibility(QQuickItem* parent)
    : QQuickItem(parent)
{
}

FocusVisibility::~FocusVisibility()
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_highlight) {
        m_highlight->reset();
    }
}

void FocusVisibility::componentComplete()
{
    QQuickItem::componentComplete();
    m_highlight = FocusHighlight::of(this);
    QCoreApplication::instance()->installEventFilter(this);
}

bool FocusVisibility::eventFilter(QObject* watched, QEvent* event)
{
    // Input reaches its window before any item; looking there sees each press once, also the
    // ones an item takes.
    if (!m_highlight || !watched->isWindowType()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        m_highlight->noteKeyPress();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
    case QEvent::TouchBegin: {
        // The cast holds because mouse, tablet and touch events all derive from QPointerEvent.
        const QPointingDevice* device = static_cast<QPointerEvent*>(event)->pointingDevice();
        m_highlight->notePointerPress(device != nullptr ? device->type() : QInputDevice::DeviceType::Unknown);
        break;
    }
    default:
        break;
    }
    // False lets the event travel on to its window and items.
    return false;
}

}  // namespace sorvantik
