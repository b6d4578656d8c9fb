#pragma once

#include <QString>

#include <map>
#include <memory>
#include <utility>

#include "packages/injection/provider_base.h"

namespace sorvantik {

// Providers of one kind keyed by an argument: family(arg) is the same provider object for
// equal arguments (so the same state in a container) and a separate one for each other value.
// P is the member's provider type (Provider<T>, StreamProvider<T>, …); Arg needs operator<.
template<typename P, typename Arg>
class Family
{
public:
    using Build = typename P::template FamilyBuild<Arg>;

    Family(QString name, Build build, Lifetime lifetime = Lifetime::keepAlive)
        : m_name(std::move(name))
        , m_build(std::move(build))
        , m_lifetime(lifetime)
    {
    }
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    const P& operator()(const Arg& argument) const
    {
        auto found = m_members.find(argument);
        if (found == m_members.end()) {
            std::unique_ptr<ProviderBase> member =
                std::make_unique<P>(m_name, P::bindArgument(m_build, argument), m_lifetime);
            found = m_members.emplace(argument, std::move(member)).first;
        }
        return static_cast<const P&>(*found->second);
    }

    const QString& name() const noexcept { return m_name; }

private:
    QString m_name;
    Build m_build;
    Lifetime m_lifetime;
    // Members are kept for the family's life, so their identity never changes. Held as their
    // base: one tree per argument type, not one per provider type.
    mutable std::map<Arg, std::unique_ptr<ProviderBase>> m_members;
};

}  // namespace sorvantik
