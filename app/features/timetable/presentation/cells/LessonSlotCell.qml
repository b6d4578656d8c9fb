import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Widgets
import Sorvantik.Timetable

// A lesson tile on a day's time axis. The tile takes every press on it, so the empty period
// beneath never answers a tap on the tile. It is the grid focus cell of its cell unless another
// lesson keeps that cell: then it is drawn and tapped, never focused.
Item {
    id: tile

    // A TimetableLesson.
    required property var lesson
    required property int day
    required property int lane
    // "YYYY-MM-DD".
    property string date
    // A TimegridUnitList.
    property var units
    // A WeekCoverage, or undefined.
    property var coverage
    required property bool keepsCell

    signal lessonAction(var call, string className, int period, int day)

    readonly property alias tileModel: cellModel

    // The style's tooltip: on hover, and at once on a long press.
    ToolTip.visible: press.containsMouse || press.held
    ToolTip.delay: press.held ? 0 : 600
    ToolTip.text: cellModel.tooltip

    function activate(offset) {
        if (tile.keepsCell)
            focusCell.activate()
        cellModel.activate(offset)
    }

    LessonSlotCellModel {
        id: cellModel
        theme: Theme
        lesson: tile.lesson
        day: tile.day
        date: tile.date
        units: tile.units
        coverage: tile.coverage
        tileHeight: tile.height
        onLessonAction: (call, className, period, day) => tile.lessonAction(call, className, period, day)
    }

    GridFocusCell {
        id: focusCell
        objectName: "lessonFocus " + cellModel.title + " " + cellModel.period
        anchors.fill: parent
        visible: tile.keepsCell
        rowKey: cellModel.period
        colKey: tile.day + ":" + tile.lane
        Accessible.role: Accessible.Button
        Accessible.name: cellModel.title + ", " + cellModel.subtitle
        onKeyActivated: tile.activate(-1)
    }
    Item {
        id: noFocus
    }

    ClassAccentCard {
        id: card
        x: 2
        y: 2
        width: Math.max(0, tile.width - 4)
        height: Math.max(0, tile.height - 4)
        availableHeight: height
        title: cellModel.title
        subtitle: cellModel.subtitle
        accent: cellModel.accent
        badge: cellModel.badge
        shortBadge: cellModel.shortBadge
        badgeBreakpoint: cellModel.badgeBreakpoint
        badgeColor: cellModel.badgeColor
        struckThrough: cellModel.struck
        // A lesson of one of the teacher's classes has the class's stripe; others are drawn muted.
        showStripe: cellModel.hasClass
        background: cellModel.background
        titleSize: 16
        subtitleSize: 12
        horizontalPadding: 10
        verticalPadding: 6
        statusDot: cellModel.hasDot ? dot : null
        focusItem: tile.keepsCell ? focusCell : noFocus
        Accessible.ignored: true
    }
    StatusDot {
        id: dot
        visible: cellModel.hasDot
        color: cellModel.dotColor
        filled: cellModel.dotFilled
    }

    // Above the card: the press is the tile's alone.
    MouseArea {
        id: press
        objectName: "lessonPress"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        property bool held: false
        onPressed: held = false
        onPressAndHold: held = true
        onClicked: (mouse) => {
            if (!held)
                tile.activate(Math.max(0, mouse.y - card.y))
        }
        onExited: held = false
    }
}
