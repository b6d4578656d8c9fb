#pragma once

#include <QPointer>
#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

class FocusHighlight;

// Placed once around the app's content: watches every key and pointer press of the application
// without taking any. A key press shows the focus rings; a press of a mouse, stylus or touchpad
// hides them; a touch screen, an unknown device or the end of this item leaves it to the last
// input.
class FocusVisibility : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FocusVisibility(QQuickItem* parent = nullptr);
    ~FocusVisibility() override;

    void componentComplete() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<FocusHighlight> m_highlight;
};

}  // namespace sorvantik
