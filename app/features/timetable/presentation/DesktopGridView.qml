import QtQuick
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Timetable

// The week as a grid: a time column and the five weekdays on one time axis.
Item {
    id: grid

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
    // Pixels per minute.
    property real scale: 1.8
    property real availableWidth

    signal emptySlotAction(int weekday, int period, var classes)
    signal lessonAction(var call, string className, int period, int day)
}
