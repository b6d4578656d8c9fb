/*
 * Registers the timetable page with the router, tying the name "TimetableScreen" to its QML
 * document in the resources.
 */
#include "app/features/timetable/presentation/timetable_pages.h"

#include "app/core/router/router.h"

namespace sorvantik {

void registerTimetablePages(Router& router)
{
    router.registerPage(QStringLiteral("TimetableScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Timetable/TimetableScreen.qml")));
}

}  // namespace sorvantik
