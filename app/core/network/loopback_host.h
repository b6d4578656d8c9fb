#pragma once

#include <QString>

namespace sorvantik {

// "localhost" or a loopback address (127.0.0.0/8, ::1): the only hosts plain http may reach.
bool isLoopbackHost(const QString& host);

}  // namespace sorvantik
