#pragma once

#include "packages/core/app_error.h"
#include "packages/injection/ref.h"

#include <optional>
#include <utility>

namespace sorvantik {

template<typename N>
class NotifierProvider;

// Where a notifier hands its new states: the element of its provider.
template<typename S>
class NotifierHost
{
public:
    virtual void stateSet(const S& state) = 0;
    virtual Ref& hostRef() = 0;

protected:
    ~NotifierHost() = default;
};

// An object with its own state, held by a NotifierProvider. `build` gives the first state (and
// runs again when something it watched changed); `setState` replaces the state later, and every
// provider that watches this one rebuilds. After its container ended, setState changes only the
// notifier's own copy.
template<typename S>
class Notifier
{
public:
    using State = S;

    virtual ~Notifier() = default;

    virtual S build(Ref& ref) = 0;

    const S& state() const
    {
        if (!m_state) {
            throw StateError(QStringLiteral("Der Notifier hat noch keinen Zustand (build lief nicht)"));
        }
        return *m_state;
    }

protected:
    void setState(S state)
    {
        m_state = std::move(state);
        if (m_host != nullptr) {
            m_host->stateSet(*m_state);
        }
    }

    // The provider's Ref while the notifier belongs to a container; null afterwards.
    Ref* ref() const { return m_host != nullptr ? &m_host->hostRef() : nullptr; }

private:
    template<typename N>
    friend class NotifierProvider;

    std::optional<S> m_state;
    NotifierHost<S>* m_host = nullptr;
};

}  // namespace sorvantik
