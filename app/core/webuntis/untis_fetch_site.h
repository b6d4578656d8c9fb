#pragma once

#include <variant>

namespace sorvantik {

// This system: the device fetches from WebUntis.
struct UntisFetchOnDevice
{
};
// A build that only shows what other devices imported.
struct UntisFetchDisplayOnly
{
};

// Where WebUntis is fetched; screens test it before they offer WebUntis actions.
class UntisFetchSite
{
public:
    using Kind = std::variant<UntisFetchOnDevice, UntisFetchDisplayOnly>;

    explicit UntisFetchSite(Kind kind)
        : m_kind(kind)
    {
    }
    const Kind& kind() const noexcept { return m_kind; }
    bool fetchesOnDevice() const noexcept { return std::holds_alternative<UntisFetchOnDevice>(m_kind); }

private:
    Kind m_kind;
};

}  // namespace sorvantik
