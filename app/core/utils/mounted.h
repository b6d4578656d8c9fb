#pragma once

class QObject;
class QQuickItem;

namespace sorvantik {

// The item a context stands for: the context itself when it is an item, else its nearest item
// among its parents (a view-model declared in a page belongs to the page's item); null when it
// has none.
QQuickItem* contextItemOf(const QObject* context);

// Whether the screen of a context is still there: the context lives and, when it belongs to an
// item, that item is still shown in a window. A context without any item (a view-model on its
// own) counts as mounted while it lives.
bool isMounted(const QObject* context);

}  // namespace sorvantik
