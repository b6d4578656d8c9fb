import QtQuick
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Timetable

// One weekday of the shown week for a narrow window: the day chips and the day's agenda.
Item {
    id: agenda

    // A TimetableDayList.
    property var days
    property var classes
    property int visiblePeriods
    // A TimegridUnitList.
    property var units
    // "YYYY-MM-DD".
    property string monday
    property Component banners
    property Component lateRow
    // False for a week that is still loading: taps do nothing.
    property bool interactive: true

    signal emptySlotAction(int weekday, int period, var classes)
    signal lessonAction(var call, string className, int period, int day)
}
