/*
 * Enters the pupil list and the pupil detail screen in the router under fixed names, each with the
 * QML file in the resources that builds it.
 */
#include "app/features/students/presentation/student_pages.h"

#include "app/core/router/router.h"

namespace sorvantik {

void registerStudentPages(Router& router)
{
    router.registerPage(QStringLiteral("StudentListScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Students/StudentListScreen.qml")));
    router.registerPage(QStringLiteral("StudentDetailScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Students/StudentDetailScreen.qml")));
}

}  // namespace sorvantik
