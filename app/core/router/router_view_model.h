#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/router/page_stack.h"
#include "app/core/router/router.h"

#include <memory>
#include <qqmlregistration.h>

namespace sorvantik {

// The root view's side of the router: the stack of top-level pages to show.
class RouterViewModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvantik::PageStack* stack READ stack NOTIFY stackChanged)

public:
    explicit RouterViewModel(QObject* parent = nullptr);

    PageStack* stack() const { return m_router ? m_router->topStack() : nullptr; }

Q_SIGNALS:
    void stackChanged();

private:
    std::shared_ptr<Router> m_router;
};

}  // namespace sorvantik
