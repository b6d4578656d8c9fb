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
        , m_makeMember(&Family::makeMember)
    {
    }
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    const P& operator()(const Arg& argument) const
    {
        auto found = m_members.find(argument);
        if (found == m_members.end()) {
            found = m_members.emplace(argument, m_makeMember(*this, argument)).first;
        }
        return static_cast<const P&>(*found->second);
    }

    const QString& name() const noexcept { return m_name; }

private:
    static std::unique_ptr<ProviderBase> makeMember(const Family& family, const Arg& argument)
    {
        return std::make_unique<P>(family.m_name, P::bindArgument(family.m_build, argument), family.m_lifetime);
    }

    QString m_name;
    Build m_build;
    Lifetime m_lifetime;
    // Taken where the family is made: a file that only asks for a member compiles none of the
    // member's provider type (its element, its build).
    std::unique_ptr<ProviderBase> (*m_makeMember)(const Family&, const Arg&);
    // Members are kept for the family's life, so their identity never changes. Held as their
    // base: one tree per argument type, not one per provider type.
    mutable std::map<Arg, std::unique_ptr<ProviderBase>> m_members;
};

}  // namespace sorvantik
