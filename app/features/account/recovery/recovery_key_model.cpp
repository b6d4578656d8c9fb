/*
 * Supplies the lock icon of the recovery entry page and sends its button to "/forgot-password",
 * doing nothing when there is no container.
 */
#include "app/features/account/recovery/recovery_key_model.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/theme/material_icon.h"

namespace sorvantik {

QString RecoveryKeyModel::lockGlyph() const
{
    return iconText(materialIcon<"lock_reset">());
}

void RecoveryKeyModel::proceed()
{
    if (Container* root = container()) {
        root->read(navigatorProvider)->go(QStringLiteral("/forgot-password"));
    }
}

}  // namespace sorvantik
