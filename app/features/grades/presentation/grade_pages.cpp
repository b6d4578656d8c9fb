/*
 * Tells the router which QML file belongs to each grading page name; a page must be registered
 * under the exact name used to navigate to it.
 */
#include "app/features/grades/presentation/grade_pages.h"

#include "app/core/router/router.h"

namespace sorvantik {

void registerGradePages(Router& router)
{
    router.registerPage(QStringLiteral("QuickGradingScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/QuickGradingScreen.qml")));
    router.registerPage(QStringLiteral("QuickAssessmentGradingScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/QuickAssessmentGradingScreen.qml")));
}

}  // namespace sorvantik
