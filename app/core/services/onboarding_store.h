#pragma once

#include "app/core/prefs/app_prefs.h"

#include <QCoroTask>

#include <memory>

namespace sorvantik {

// Whether the teacher finished onboarding on this account ("onboarding_completed").
class OnboardingStore
{
public:
    explicit OnboardingStore(std::shared_ptr<AppPrefs> prefs);

    bool isCompleted() const;
    QCoro::Task<void> setCompleted();
    QCoro::Task<void> clear();

private:
    std::shared_ptr<AppPrefs> m_prefs;
};

}  // namespace sorvantik
