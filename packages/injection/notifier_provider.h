#pragma once

#include "packages/injection/container.h"
#include "packages/injection/notifier.h"

#include <functional>
#include <memory>
#include <utility>

namespace sorvantik {

// A provider of a notifier's state. Reading or watching it gives the state; Container::notifier
// gives the notifier object, which one container makes once and keeps across rebuilds.
template<typename N>
class NotifierProvider final : public ProviderBase
{
public:
    using State = typename N::State;
    using Value = State;
    using Create = std::function<std::shared_ptr<N>()>;

    NotifierProvider(QString name, Create create, Lifetime lifetime = Lifetime::keepAlive)
        : ProviderBase(std::move(name), lifetime)
        , m_create(std::move(create))
    {
    }

    std::unique_ptr<ProviderElement> createElement() const override { return std::make_unique<Element>(m_create); }

    // Another notifier (a fake, or one made with other arguments) in the overriding container.
    Override overrideWith(Create create) const
    {
        return Override(*this, Replacement::build, Override::hold(std::move(create)));
    }

    template<typename Arg>
    using FamilyBuild = std::function<std::shared_ptr<N>(const Arg&)>;
    template<typename Arg>
    static Create bindArgument(FamilyBuild<Arg> create, Arg argument)
    {
        return [create = std::move(create), argument = std::move(argument)] { return create(argument); };
    }

private:
    friend class Container;

    // Only another notifier replaces this one's (there is no value override).
    std::unique_ptr<ProviderElement> createOverridingElement(Replacement, const void* replacement) const override
    {
        return std::make_unique<Element>(*static_cast<const Create*>(replacement));
    }

    class Element final : public TypedElement<State>, private NotifierHost<State>
    {
    public:
        explicit Element(Create create)
            : m_create(std::move(create))
        {
        }
        ~Element() override { release(); }

        std::shared_ptr<N> notifier() const { return m_notifier; }

    protected:
        void build(Ref& ref) override
        {
            try {
                if (!m_notifier) {
                    m_notifier = m_create();
                    m_notifier->m_host = this;
                }
                State state = m_notifier->build(ref);
                m_notifier->m_state = state;
                this->storeBuilt(std::move(state));
            } catch (...) {
                this->storeFailure(ProviderException::wrapCurrent(this->provider().name()));
            }
        }

        void detach() override
        {
            release();
            TypedElement<State>::detach();
        }

    private:
        void stateSet(const State& state) override
        {
            // During build the returned state wins.
            if (!this->isBuilding()) {
                this->storeChanged(state);
            }
        }
        Ref& hostRef() override { return this->elementRef(); }

        void release()
        {
            if (m_notifier) {
                m_notifier->m_host = nullptr;
            }
        }

        Create m_create;
        std::shared_ptr<N> m_notifier;
    };

    Create m_create;
};

template<typename N>
std::shared_ptr<N> Container::notifier(const NotifierProvider<N>& provider)
{
    Batch batch(*this);
    auto& held = static_cast<typename NotifierProvider<N>::Element&>(element(provider, nullptr));
    held.get();  // a failed build throws here
    return held.notifier();
}

}  // namespace sorvantik
