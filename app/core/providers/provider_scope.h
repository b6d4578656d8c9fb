#pragma once

#include <QPointer>
#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

class Container;

// The container that the QML below this item works with: the root container, or the session
// container of a signed-in teacher. Whoever owns the containers sets it from C++ and replaces it
// when the session changes; view-models inside find the nearest scope and follow it.
class ProviderScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ProviderScope(QQuickItem* parent = nullptr);

    Container* container() const noexcept { return m_container; }
    // Does not take ownership; the container must outlive its use here or be replaced first.
    void setContainer(Container* container);

    // The nearest scope among the object's parents (visual parents first), or null.
    static ProviderScope* of(QObject* object);

Q_SIGNALS:
    void containerChanged();

private:
    Container* m_container = nullptr;
};

}  // namespace sorvantik
