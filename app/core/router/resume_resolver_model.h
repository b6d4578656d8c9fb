#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/router/resume_targets.h"
#include "app/core/router/route_page.h"

#include <QPointer>
#include <qqmlregistration.h>

#include <vector>

namespace sorvantik {

// The page of a sub-route opened with a resume target: the loading page until the session's boot
// is ready and the class, its students and (for an assessment target) its assessments are there;
// then the screen of the route it stands under, once; "/dashboard" when anything is missing.
class ResumeResolverModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvantik::RoutePage* resolvedPage READ resolvedPage NOTIFY resolvedPageChanged)

public:
    explicit ResumeResolverModel(QObject* parent = nullptr);

    void componentComplete() override;

    // The page of the rebuilt screen, or null while the loading page shows.
    RoutePage* resolvedPage() const { return m_resolved; }

Q_SIGNALS:
    void resolvedPageChanged();

private:
    void listenToData();
    void decide();
    // Keeps `slot` at the provider's value (at once and on every change) and decides again.
    template<typename P>
    Subscription follow(Container& container, const P& provider, typename P::Value& slot)
    {
        return container.listen(
            provider,
            [this, &slot](const typename P::Value*, const typename P::Value& value) {
                slot = value;
                decide();
            },
            {}, true);
    }

    QPointer<RoutePage> m_page;
    std::shared_ptr<const ResumeTarget> m_target;
    ResumeData m_data;
    std::vector<Subscription> m_subscriptions;
    Container* m_listening = nullptr;
    QMetaObject::Connection m_containerConnection;
    bool m_done = false;
    QPointer<RoutePage> m_resolved;
};

}  // namespace sorvantik
