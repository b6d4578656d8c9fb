#pragma once

#include <QHashFunctions>

namespace sorvantik {

// The units in which the texts name what a purge removes, in the order they are listed.
enum class RetentionGroup {
    klassen,
    lernende,
    noten,
    leistungsnachweise,
    tagesgeschehen,
    organisation,
    stundenplanSerien,
    untisStunden,
    ferien,
    schuljahre,
};

inline size_t qHash(RetentionGroup group, size_t seed = 0) noexcept
{
    return ::qHash(int(group), seed);
}

}  // namespace sorvantik
