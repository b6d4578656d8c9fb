import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Theme

// Three segments for the semester filter, exactly one selected, without a check mark.
Rectangle {
    id: segments
    objectName: "semesterSegmentedButton"

    property bool compact: false

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 40
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: Theme.color.outline

    SemesterControlsModel {
        id: semesters
        compact: segments.compact
    }

    Row {
        id: row
        anchors.centerIn: parent

        Repeater {
            model: semesters.items

            AbstractButton {
                id: segment
                objectName: "semesterSegment"

                required property var modelData
                readonly property bool selected: semesters.filter === modelData.value

                text: modelData.label
                height: segments.height - 4
                leftPadding: segments.compact ? 10 : 16
                rightPadding: leftPadding
                implicitWidth: implicitContentWidth + leftPadding + rightPadding

                Accessible.role: Accessible.RadioButton
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: selected

                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: semesters.choose(modelData.value)

                KeyboardFocusBuilder {
                    id: segmentFocus
                    focusItem: segment
                }

                contentItem: Text {
                    objectName: "semesterSegmentLabel"
                    text: segment.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.text.labelLarge
                    color: segment.selected ? Theme.color.onSecondaryContainer : Theme.color.onSurface
                }
                background: Rectangle {
                    radius: height / 2
                    color: segment.selected ? Theme.color.secondaryContainer
                           : segment.hovered ? Theme.color.hoverTint : "transparent"
                    border.width: segmentFocus.ringVisible ? Theme.focusRingWidth : 0
                    border.color: Theme.color.focusRing
                }
            }
        }
    }
}
