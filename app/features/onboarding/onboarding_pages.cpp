/*
 * Ties the page name "OnboardingScreen" to the QML resource that draws the first-run wizard.
 */
#include "app/features/onboarding/onboarding_pages.h"

#include "app/core/router/router.h"

#include <QUrl>

namespace sorvantik {

void registerOnboardingPages(Router& router)
{
    router.registerPage(QStringLiteral("OnboardingScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Onboarding/OnboardingScreen.qml")));
}

}  // namespace sorvantik
