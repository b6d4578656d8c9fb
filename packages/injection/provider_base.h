#pragma once

#include <QString>

#include <memory>

namespace sorvantik {

class Override;
class ProviderElement;

// Whether a built provider stays until its container ends, or leaves as soon as nothing
// watches or listens to it any more.
enum class Lifetime { keepAlive, autoDispose };

// What an override puts in place of a provider's build: another build function of the provider's
// own build type, or a fixed value of its value type.
enum class Replacement { build, value };

// The identity of a provider: its address. A provider is declared once (a global, or a family
// member that its family keeps) and may be built separately in any number of containers.
class ProviderBase
{
public:
    ProviderBase(QString name, Lifetime lifetime)
        : m_name(std::move(name))
        , m_lifetime(lifetime)
    {
    }
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    // The provider's identifier; used only in messages.
    const QString& name() const noexcept { return m_name; }
    Lifetime lifetime() const noexcept { return m_lifetime; }

    // A fresh element holding this provider's state in one container.
    virtual std::unique_ptr<ProviderElement> createElement() const = 0;

protected:
    // The element of an override, `replacement` pointing to the build or value it holds. Virtual,
    // so a file that only overrides a provider compiles none of its element: that is compiled
    // where the provider is made.
    virtual std::unique_ptr<ProviderElement> createOverridingElement(Replacement kind,
                                                                     const void* replacement) const = 0;

private:
    friend class Override;

    QString m_name;
    Lifetime m_lifetime;
};

}  // namespace sorvantik
