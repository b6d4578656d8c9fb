#pragma once

#include "app/core/providers/provider_scope.h"
#include "packages/injection/container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <qqmlregistration.h>

#include <functional>
#include <vector>

namespace sorvantik {

// The base of a screen's C++ state object. It watches providers of the container of its page's
// ProviderScope (the nearest one among its parents, unless `scope` is set) and hears each value
// at once and on every change, so its properties and their NOTIFY signals follow the providers
// and the QML bound to them re-renders. When the scope switches containers, every watch moves.
class ViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(sorvantik::ProviderScope* scope READ scope WRITE setScope NOTIFY scopeChanged)
    QML_ANONYMOUS

public:
    explicit ViewModel(QObject* parent = nullptr);

    ProviderScope* scope() const { return m_scope; }
    void setScope(ProviderScope* scope);
    // The current container, or null while there is none.
    Container* container() const { return m_scope ? m_scope->container() : nullptr; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void scopeChanged();

protected:
    // Calls onValue with the provider's value now and after each change, in the current
    // container and in every later one. Register watches in the constructor.
    template<typename P, typename F>
    void watch(const P& provider, F onValue)
    {
        m_watches.push_back([&provider, onValue](Container& container) {
            return container.listen(
                provider, [onValue](const typename P::Value*, const typename P::Value& value) { onValue(value); }, {},
                true);
        });
        if (Container* current = container()) {
            m_subscriptions.push_back(m_watches.back()(*current));
        }
    }

private:
    void follow();
    void subscribe();

    QPointer<ProviderScope> m_scope;
    bool m_scopeSetExplicitly = false;
    std::vector<std::function<Subscription(Container&)>> m_watches;
    std::vector<Subscription> m_subscriptions;
    QMetaObject::Connection m_containerConnection;
};

}  // namespace sorvantik
