#pragma once

#include <QCoroTask>
#include <QString>

namespace sorvantik {

// Biometrics or the system password. On Linux it reports "not available": the PIN path runs.
class LocalAuth
{
public:
    virtual ~LocalAuth() = default;
    virtual bool isAvailable() const = 0;
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

}  // namespace sorvantik
