#pragma once

#include <QString>

namespace sorvantik {

// The two names of one pupil as the paste parser, the addition planner and the add command
// exchange them.
struct NamePair
{
    QString firstName;
    QString lastName;

    friend bool operator==(const NamePair&, const NamePair&) = default;
};

}  // namespace sorvantik
