import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Timetable

// The timetable work area: "Mein Stundenplan" with the week switcher, and the shown week below.
// Every text and decision comes from TimetableScreenModel and the week view's model.
Page {
    id: screen
    objectName: "timetableScreen"

    background: null

    TimetableScreenModel {
        id: timetable
        objectName: "timetableScreenModel"
    }

    Keys.onPressed: (event) => {
        event.accepted = timetable.takeKey(event.key, event.modifiers);
    }

    header: ToolBar {
        background: null
        implicitHeight: 56
        Label {
            objectName: "timetableTitle"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.right: switcher.left
            anchors.rightMargin: 8
            elide: Text.ElideRight
            text: timetable.title
            textFormat: Text.PlainText
            font: Theme.text.titleLarge
            color: Theme.color.onSurface
        }
        Row {
            id: switcher
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            ToolButton {
                objectName: "previousWeek"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: timetable.previousWeekLabel
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: timetable.previousWeekLabel
                contentItem: AppIcon {
                    glyph: timetable.previousGlyph
                    size: 24
                    color: Theme.color.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: timetable.changeWeek(-7)
            }
            Label {
                objectName: "weekRange"
                anchors.verticalCenter: parent.verticalCenter
                width: 118
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                text: timetable.weekRange
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.bold: true
                font.pixelSize: Theme.text.bodyMedium.pixelSize
                color: Theme.color.onSurface
            }
            ToolButton {
                objectName: "nextWeek"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: timetable.nextWeekLabel
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: timetable.nextWeekLabel
                contentItem: AppIcon {
                    glyph: timetable.nextGlyph
                    size: 24
                    color: Theme.color.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: timetable.changeWeek(7)
            }
        }
    }

    WorkSurfaceBody {
        anchors.fill: parent

        TimetableWeekView {
            id: weekView
            objectName: "timetableWeekView"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 8
            anchors.bottomMargin: 16
            classes: timetable.classes
            expanded: timetable.expanded
            selectedDay: timetable.selectedDay
            onToggle: timetable.toggleExpanded()
            onRetry: timetable.retry()
            onEmptySlotAction: (week, weekday, period) => timetable.openEmptySlot(week, weekday, period)
            onLessonAction: (week, call) => timetable.openLesson(week, call)
        }
    }
}
