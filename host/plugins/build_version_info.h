#pragma once

#include "app/core/platform/version_info.h"

namespace sorvantik {

// Version and build id compiled into the program.
class BuildVersionInfo final : public VersionInfo
{
public:
    AppVersionInfo read() const override;
};

}  // namespace sorvantik
