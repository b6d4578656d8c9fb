#pragma once

class QObject;
class QQuickItem;
class QQuickWindow;

namespace sorvantik {

// The item a context stands for: the context itself when it is an item, else its nearest item
// among its parents (a view-model declared in a page belongs to the page's item); null when it
// has none.
QQuickItem* contextItemOf(const QObject* context);

// The window the item of a context is shown in, or is being made for in an Offstage (its owner's);
// null when it has none.
QQuickWindow* windowOf(const QObject* context);

// Whether the screen of a context is still there: the context lives and, when it belongs to an
// item, that item is still shown in a window, or is being made in an Offstage whose owner is. A
// context without any item (a view-model on its own) counts as mounted while it lives.
bool isMounted(const QObject* context);

}  // namespace sorvantik
