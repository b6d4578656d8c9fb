#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace sorvantik::test {

// The process's time zone (TZ) while this lives; the previous one comes back after it.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        const char* previous = std::getenv("TZ");
        m_previous = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_previous) {
            setenv("TZ", m_previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_previous;
};

}  // namespace sorvantik::test
