#pragma once

#include <QString>

namespace sorvantik {

struct AppVersionInfo
{
    QString version;      // "1.2.3"
    QString buildNumber;  // the commit id of the build
};

class VersionInfo
{
public:
    virtual ~VersionInfo() = default;
    virtual AppVersionInfo read() const = 0;
};

}  // namespace sorvantik
