/*
 * Converts the compiled-in Latin-1 constants to QStrings afresh on each read.
 */
#include "host/plugins/build_version_info.h"

#include "sorvantik/build_info.h"

namespace sorvantik {

AppVersionInfo BuildVersionInfo::read() const
{
    return {QString::fromLatin1(buildinfo::kVersion), QString::fromLatin1(buildinfo::kBuildId)};
}

}  // namespace sorvantik
