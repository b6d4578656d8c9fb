import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Theme

// A student's avatar in quick grading: a circle with a person icon and the day's badges around
// it ("HA" top right, "MA" bottom right, "V" top left, "N" bottom left); faded while absent.
Item {
    id: avatar
    objectName: "quickGradingStudentAvatar"

    property bool absent: false
    property bool homework: false
    property bool material: false
    property bool late: false
    property bool hasNote: false
    property real radius: 24

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius
    opacity: absent ? 0.4 : 1

    Rectangle {
        anchors.fill: parent
        radius: avatar.radius
        color: Theme.color.primaryContainer
        AppIcon {
            anchors.centerIn: parent
            glyph: QuickGradingBadges.personGlyph
            size: 1.2 * avatar.radius
            color: Theme.color.onPrimaryContainer
        }
    }

    component Badge: Rectangle {
        property alias text: label.text
        property color foreground
        width: label.implicitWidth + 12
        height: label.implicitHeight + 4
        radius: 4
        Label {
            id: label
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.family: Theme.text.labelSmall.family
            font.pixelSize: Theme.text.labelSmall.pixelSize
            font.weight: Font.Bold
            color: parent.foreground
        }
    }

    Badge {
        objectName: "badgeHomework"
        visible: avatar.homework
        text: QuickGradingBadges.homework
        color: Theme.event.homeworkContainer
        foreground: Theme.event.onHomeworkContainer
        x: avatar.width + 10 - width
        y: -10
    }
    Badge {
        objectName: "badgeMaterial"
        visible: avatar.material
        text: QuickGradingBadges.material
        color: Theme.event.materialContainer
        foreground: Theme.event.onMaterialContainer
        x: avatar.width + 10 - width
        y: avatar.height + 10 - height
    }
    Badge {
        objectName: "badgeLate"
        visible: avatar.late
        text: QuickGradingBadges.late
        color: Theme.event.lateContainer
        foreground: Theme.event.onLateContainer
        x: -10
        y: -10
    }
    Badge {
        objectName: "badgeNote"
        visible: avatar.hasNote
        text: QuickGradingBadges.note
        color: Theme.event.excusedContainer
        foreground: Theme.event.onExcusedContainer
        x: -10
        y: avatar.height + 10 - height
    }
}
