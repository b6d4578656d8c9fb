/*
 * Makes the seating plan page reachable by registering its name and bundled QML file with the
 * router it is given.
 */
#include "app/features/students/presentation/seating/seating_pages.h"

#include "app/core/router/router.h"

namespace sorvantik {

void registerSeatingPages(Router& router)
{
    router.registerPage(QStringLiteral("SeatingPlanScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Seating/SeatingPlanScreen.qml")));
}

}  // namespace sorvantik
