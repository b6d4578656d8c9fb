#pragma once

#include <QString>

#include <memory>

namespace sorvantik {

class ProviderElement;

// Whether a built provider stays until its container ends, or leaves as soon as nothing
// watches or listens to it any more.
enum class Lifetime { keepAlive, autoDispose };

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

private:
    QString m_name;
    Lifetime m_lifetime;
};

}  // namespace sorvantik
