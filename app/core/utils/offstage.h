#pragma once

#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

// An item that takes itself out of the window as it completes: pages and views are made in it for
// the item that owns it (the view they go to), so their making draws no frame, and are moved into
// the window once complete. What is made in it finds its scope, page and width through the owner,
// and counts as mounted while the owner is (isMounted).
class Offstage : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit Offstage(QQuickItem* parent = nullptr);

    void componentComplete() override;
};

}  // namespace sorvantik
