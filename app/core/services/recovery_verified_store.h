#pragma once

#include "app/core/prefs/app_prefs.h"

#include <QCoroTask>

#include <memory>

namespace sorvantik {

// Whether the teacher proved the recovery words on this account ("recovery_verified"); the
// router reads it synchronously.
class RecoveryVerifiedStore
{
public:
    explicit RecoveryVerifiedStore(std::shared_ptr<AppPrefs> prefs);

    bool isVerified() const;
    QCoro::Task<void> setVerified();
    QCoro::Task<void> clear();

private:
    std::shared_ptr<AppPrefs> m_prefs;
};

}  // namespace sorvantik
