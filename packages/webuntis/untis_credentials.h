#pragma once

#include <QString>

namespace sorvantik {

// The stored WebUntis login as the settings show it. The password never goes into a log line.
struct UntisCredentials
{
    QString server;
    QString school;
    QString username;
    QString password;

    friend bool operator==(const UntisCredentials&, const UntisCredentials&) = default;
};

}  // namespace sorvantik
