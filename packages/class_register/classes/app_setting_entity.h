#pragma once

#include "packages/core/time/instant.h"

#include <QString>

namespace sorvantik {

// One synchronised setting row, decrypted; the value is still in its key's text encoding.
struct AppSettingEntity
{
    QString key;
    QString value;
    Instant updatedAt;

    friend bool operator==(const AppSettingEntity&, const AppSettingEntity&) = default;
};

}  // namespace sorvantik
