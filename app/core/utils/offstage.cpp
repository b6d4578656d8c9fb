#include "app/core/utils/offstage.h"

namespace sorvantik {

Offstage::Offstage(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void Offstage::componentComplete()
{
    QQuickItem::componentComplete();
    // Declared inside its owner, which stays its QObject parent.
    setParentItem(nullptr);
}

}  // namespace sorvantik
