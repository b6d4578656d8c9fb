/*
 * Keeps one element per provider and the graph of which element watches which, and carries changes
 * through it. Public calls open a Batch; inside it elements are built or marked dirty and
 * follow-up work is only queued, and the outermost Batch runs flush as it closes. What a build
 * watches is first noted on its element and linked into the graph once the build has ended. The
 * rebuild and disposal queues hold providers rather than elements, so an element that has gone
 * before its turn is not found and is skipped.
 */
#include "packages/injection/container.h"

#include "packages/injection/uncaught_error.h"

#include <algorithm>

namespace sorvantik {

namespace {

bool contains(const std::vector<ProviderElement*>& list, const ProviderElement* element)
{
    return std::find(list.begin(), list.end(), element) != list.end();
}

}  // namespace

Container::Batch::Batch(Container& container)
    : m_container(container)
{
    ++m_container.m_batchDepth;
}

Container::Batch::~Batch()
{
    // Nested calls share one delivery: with an invalidate inside a read the depth goes 1, 2, 1, 0,
    // and only the step to 0 flushes.
    if (--m_container.m_batchDepth == 0) {
        m_container.flush();
    }
}

Container::Container(std::vector<Override> overrides)
    : m_overrides(std::move(overrides))
{
    // A later override of the same provider wins.
    for (const Override& override : m_overrides) {
        // These pointers reach into m_overrides, so that vector must not grow or be reordered
        // while the map is in use.
        m_overrideByProvider[&override.provider()] = &override;
    }
}

Container::~Container()
{
    dispose();
}

void Container::invalidate(const ProviderBase& provider)
{
    Batch batch(*this);
    if (ProviderElement* element = find(provider)) {
        markDirty({element});
    }
}

bool Container::exists(const ProviderBase& provider) const
{
    return find(provider) != nullptr;
}

void Container::dispose()
{
    if (m_disposed) {
        return;
    }
    // Set before the dispose actions run: one that reads a provider gets the StateError from
    // element(), and one that calls dispose() again returns at once.
    m_disposed = true;
    std::vector<ProviderElement*> order;
    order.reserve(m_elements.size());
    for (const auto& entry : m_elements) {
        order.push_back(entry.second.get());
    }
    // Watchers finish their builds after what they watch, so the reverse order ends every
    // provider before the ones it depends on.
    std::sort(order.begin(), order.end(),
              [](const ProviderElement* a, const ProviderElement* b) { return a->m_buildOrder > b->m_buildOrder; });
    for (ProviderElement* element : order) {
        element->m_disposed = true;
        endBuild(*element);
        element->detach();
    }
    m_rebuilds.clear();
    m_calls.clear();
    m_disposalCandidates.clear();
    m_elements.clear();
    // What the container was given (a session's key among it) goes with it, also while someone
    // still holds the disposed container.
    m_overrideByProvider.clear();
    m_overrides.clear();
}

ProviderElement& Container::element(const ProviderBase& provider, ProviderElement* watcher)
{
    if (m_disposed) {
        throw StateError(provider.name() + QStringLiteral(": der Container ist bereits entsorgt"));
    }
    ProviderElement* element = find(provider);
    if (element == nullptr) {
        // Matched by the provider object's address, so two providers with the same name are
        // overridden separately.
        const auto override = m_overrideByProvider.find(&provider);
        std::unique_ptr<ProviderElement> created =
            override != m_overrideByProvider.end() ? override->second->createElement() : provider.createElement();
        created->m_container = this;
        created->m_provider = &provider;
        element = created.get();
        m_elements.emplace(&provider, std::move(created));
    }
    // Noted once, however often the build asks for it, and before ensureBuilt, so the dependency
    // is kept even when that throws for a cycle.
    if (watcher != nullptr && !contains(watcher->m_nextDependencies, element)) {
        watcher->m_nextDependencies.push_back(element);
    }
    ensureBuilt(*element);
    // A plain read leaves no watcher behind, so an auto-dispose element becomes a candidate here;
    // if listen then adds a listener, the second check in flush spares it.
    if (watcher == nullptr) {
        considerDisposal(*element);
    }
    return *element;
}

ProviderElement* Container::find(const ProviderBase& provider) const
{
    const auto found = m_elements.find(&provider);
    return found == m_elements.end() ? nullptr : found->second.get();
}

void Container::ensureBuilt(ProviderElement& element)
{
    // Must come before the dirty test: when A watches B and B watches A, the second request for A
    // finds its dirty flag already cleared and would otherwise return a half-built element.
    if (element.m_building) {
        throw StateError(element.provider().name() + QStringLiteral(" hängt beim Aufbau von sich selbst ab (Zyklus)"));
    }
    if (!element.m_dirty) {
        return;
    }
    // markDirty has usually ended the old build already. This catches actions registered after
    // that, as when a change arrives in the middle of a build that then calls onDispose.
    endBuild(element);
    // Cleared first: a change that arrives during the build leaves the element dirty.
    element.m_dirty = false;
    element.m_building = true;
    element.m_nextDependencies.clear();
    // Only the object's existence counts, not its value: tokens hold it weakly and go stale once
    // this pointer is reset.
    element.m_buildLife = std::make_shared<int>(0);
    try {
        element.build(element.m_ref);
    } catch (...) {
        // Elements store their own failures; anything else is a fault of the element itself.
        handleUncaughtError(std::current_exception());
    }
    element.m_building = false;
    // Numbered at the end of the build: if A's first build also builds B, B gets 1 and A gets 2,
    // so dispose() ends A first.
    element.m_buildOrder = ++m_buildCounter;
    commitDependencies(element);
}

void Container::commitDependencies(ProviderElement& element)
{
    // Compares the old and new lists. With {A, B} before and {B, C} now, A loses its link back and
    // may be disposed, C gains one, and B is untouched. The old links stay until this point, so a
    // dependency that is still wanted never looks unused during the rebuild.
    std::vector<ProviderElement*> next = std::exchange(element.m_nextDependencies, {});
    for (ProviderElement* old : element.m_dependencies) {
        if (!contains(next, old)) {
            std::erase(old->m_dependents, &element);
            considerDisposal(*old);
        }
    }
    for (ProviderElement* added : next) {
        if (!contains(element.m_dependencies, added)) {
            added->m_dependents.push_back(&element);
        }
    }
    element.m_dependencies = std::move(next);
}

void Container::markDirty(std::vector<ProviderElement*> work)
{
    while (!work.empty()) {
        ProviderElement* element = work.back();
        work.pop_back();
        if (element->m_dirty) {
            continue;  // its watchers were marked with it
        }
        // Set before the actions run, so marking this element again from one of them stops at the
        // test above. The same test ends the walk when watchers form a cycle.
        element->m_dirty = true;
        endBuild(*element);
        // If C watches B, B watches A and only C has a listener, a change marks all three but
        // queues just C, whose build refreshes the others as it watches them.
        if (element->hasListeners()) {
            m_rebuilds.push_back(&element->provider());
        }
        work.insert(work.end(), element->m_dependents.begin(), element->m_dependents.end());
    }
}

void Container::endBuild(ProviderElement& element)
{
    // The token goes stale before the first action runs, and the list is moved out so that an
    // action may register another without disturbing the loop.
    element.m_buildLife.reset();
    auto actions = std::exchange(element.m_disposeActions, {});
    for (auto& action : actions) {
        try {
            action();
        } catch (...) {
            handleUncaughtError(std::current_exception());
        }
    }
}

void Container::changedOutsideBuild(ProviderElement& element)
{
    Batch batch(*this);
    // The element itself stays clean, since its new value did not come from a build; only its
    // watchers are marked.
    markDirty(element.m_dependents);
}

void Container::queueCall(std::function<void()> call)
{
    m_calls.push_back(std::move(call));
}

void Container::queueFailureCall(ProviderErrorListener onError, std::exception_ptr error)
{
    queueCall([onError = std::move(onError), error = std::move(error)] {
        if (onError) {
            onError(error);
        }
    });
}

bool Container::isUnused(const ProviderElement& element)
{
    return element.provider().lifetime() == Lifetime::autoDispose && element.m_dependents.empty()
           && !element.hasListeners();
}

void Container::considerDisposal(ProviderElement& element)
{
    if (isUnused(element)) {
        m_disposalCandidates.push_back(&element.provider());
    }
}

// Only for an element that isUnused accepts: with no dependents left, no other element keeps a
// pointer to it. The erase frees it and so comes last. Its dependencies may become candidates in
// turn, and the running flush then takes them too.
void Container::disposeElement(ProviderElement& element)
{
    element.m_disposed = true;
    endBuild(element);
    element.detach();
    for (ProviderElement* dependency : element.m_dependencies) {
        std::erase(dependency->m_dependents, &element);
        considerDisposal(*dependency);
    }
    m_elements.erase(&element.provider());
}

void Container::flush()
{
    // A batch closed by a listener or a build during a flush ends up here; the loop already
    // running picks up what it queued.
    if (m_flushing || m_disposed) {
        return;
    }
    m_flushing = true;
    // Each round takes one item and starts again from the top, so a rebuild caused by a listener
    // runs before the next listener call, and disposal waits until both other queues are empty.
    while (!m_disposed) {
        if (!m_rebuilds.empty()) {
            ProviderElement* element = find(*m_rebuilds.front());
            m_rebuilds.pop_front();
            if (element != nullptr && element->m_dirty && element->hasListeners()) {
                ensureBuilt(*element);
            }
        } else if (!m_calls.empty()) {
            // Taken off the queue before it runs, because the call may queue more or dispose the
            // container, which clears the queue.
            auto call = std::move(m_calls.front());
            m_calls.pop_front();
            try {
                call();
            } catch (...) {
                handleUncaughtError(std::current_exception());
            }
        } else if (!m_disposalCandidates.empty()) {
            ProviderElement* element = find(*m_disposalCandidates.back());
            m_disposalCandidates.pop_back();
            // Checked again: the element may have gained a watcher or listener since.
            if (element != nullptr && isUnused(*element) && !element->m_building) {
                disposeElement(*element);
            }
        } else {
            break;
        }
    }
    m_flushing = false;
}

// ProviderElement and Ref, which reach into the container.

void ProviderElement::changedOutsideBuild()
{
    m_container->changedOutsideBuild(*this);
}

void ProviderElement::listenerLeft()
{
    if (!isMounted()) {
        return;
    }
    // Closing a subscription may happen outside any other call, so it needs its own batch to be
    // flushed. This element may be freed when the batch closes; callers must not touch it
    // afterwards.
    Container::Batch batch(*m_container);
    m_container->considerDisposal(*this);
}

void ProviderElement::queueNotification(std::function<void()> notification)
{
    m_container->queueCall(std::move(notification));
}

void Ref::onDispose(std::function<void()> action)
{
    m_element->m_disposeActions.push_back(std::move(action));
}

BuildToken Ref::token() const
{
    // With no current build m_buildLife is empty, and a token taken then is stale from the start.
    return BuildToken(m_element->m_buildLife);
}

Container& Ref::container() const
{
    return *m_element->m_container;
}

}  // namespace sorvantik
