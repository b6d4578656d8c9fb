/*
 * Turns a resume target into a finished page by joining three inputs: the boot status, the scope's
 * container and the provider values. Each change ends in decide(), which reads the joined m_data
 * and acts once the page is active and decideResume gives a final answer. listenToData runs before
 * decide wherever the boot status or the container may have changed, because it starts the
 * subscriptions that fill the rest of m_data.
 */
#include "app/core/router/resume_resolver_model.h"

#include "app/core/providers/neighbour_providers.h"
#include "app/core/router/router.h"
#include "app/core/services/bootstrap/boot_status.h"

namespace sorvantik {

ResumeResolverModel::ResumeResolverModel(QObject* parent)
    : ViewModel(parent)
{
    watch(bootStatusProvider, [this](const BootStatus& status) {
        m_data.bootReady = status.phase == BootPhase::ready;
        listenToData();
        decide();
    });
    // The data follows the page's container like the watches do.
    connect(this, &ViewModel::scopeChanged, this, [this] {
        disconnect(m_containerConnection);
        if (ProviderScope* current = scope()) {
            m_containerConnection = connect(current, &ProviderScope::containerChanged, this, [this] {
                listenToData();
                decide();
            });
        }
    });
}

void ResumeResolverModel::componentComplete()
{
    m_page = RoutePage::of(parent());
    m_target = m_page ? resumeTargetIn(m_page->extra()) : nullptr;
    ViewModel::componentComplete();
    listenToData();
    decide();
}

void ResumeResolverModel::listenToData()
{
    // While the boot or the container is missing this just waits: the next boot status or
    // container change calls again. The last test keeps a repeated call from resetting values
    // already received.
    Container* current = container();
    if (m_done || !m_target || !m_data.bootReady || current == nullptr || current->isDisposed()
        || current == m_listening) {
        return;
    }
    m_subscriptions.clear();
    m_listening = nullptr;
    m_data.schoolClass = AsyncValue<SchoolClassUIModel>::loading();
    m_data.students = AsyncValue<QList<StudentUIModel>>::loading();
    m_data.assessments.reset();
    const QString& classId = m_target->classId;
    m_subscriptions.push_back(follow(*current, classProvider(classId), m_data.schoolClass));
    m_subscriptions.push_back(follow(*current, studentsForClassProvider(classId), m_data.students));
    if (m_target->assessmentId) {
        m_data.assessments = AsyncValue<QList<AssessmentUIModel>>::loading();
        m_subscriptions.push_back(follow(*current, assessmentsForClassProvider(classId), *m_data.assessments));
    }
    m_listening = current;
}

void ResumeResolverModel::decide()
{
    if (m_done || !m_page || !m_page->isActive()) {
        return;
    }
    Router* router = m_page->router();
    if (!m_target || !router) {
        return;
    }
    // The page's own path counts, not the target's: a seating-plan target shown under
    // "/dashboard/class-details" builds the class details.
    const ResumeDecision decision = decideResume(*m_target, pathOf(m_page->location()), m_data);
    if (std::holds_alternative<ResumeLoading>(decision)) {
        return;
    }
    // Set first, so that later notifications return at the guard above and the page is resolved or
    // left only once.
    m_done = true;
    m_subscriptions.clear();
    if (std::holds_alternative<ResumeToDashboard>(decision)) {
        router->leaveAfterFrame(m_page);
        return;
    }
    // The screen is built once; it watches its own data from here on.
    m_resolved = router->pageFor(m_page->location(), std::get<ResumeShow>(decision).argument, m_page);
    Q_EMIT resolvedPageChanged();
}

}  // namespace sorvantik
