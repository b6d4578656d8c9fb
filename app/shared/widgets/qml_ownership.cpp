/*
 * Sets an owner on an unowned object and ignores nulls on either side.
 */
#include "app/shared/widgets/qml_ownership.h"

namespace sorvantik {

void QmlOwnership::adopt(QObject* child, QObject* owner)
{
    if (child != nullptr && owner != nullptr && child->parent() == nullptr) {
        child->setParent(owner);
    }
}

}  // namespace sorvantik
