import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Students
import Sorvantik.Theme

// The class details page: the class's pupils, with the class-wide actions in its bar. Escape
// leaves it.
LeaveOnEscape {
    id: screen
    objectName: "studentListScreen"

    readonly property alias model: studentList
    // From a content width of 600 quick grading sits in the bar, below it in a floating button.
    readonly property bool wide: studentList.wideLayout(width)
    readonly property bool canQuickGrade: studentList.state === StudentListScreenModel.List

    onLeave: studentList.leave()

    StudentListScreenModel {
        id: studentList
        objectName: "studentListScreenModel"
    }

    Page {
        anchors.fill: parent
        background: null

        header: ToolBar {
            background: null
            height: 56

            Row {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 4

                ToolButton {
                    objectName: "studentListBack"
                    visible: studentList.canLeave
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: AppIcon { glyph: studentList.backGlyph; size: 24 }
                    onClicked: studentList.leave()
                }
                // The title carries the semester segments on windows wider than a phone's.
                ResponsiveSemesterAppBarTitle {
                    objectName: "studentListTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - actions.width - 8
                    title: studentList.title
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter

                ToolButton {
                    objectName: "studentListQuickGrade"
                    visible: screen.wide && screen.canQuickGrade
                    contentItem: AppIcon { glyph: studentList.quickGradeGlyph; size: 24 }
                    Accessible.name: studentList.quickGradeLabel
                    ToolTip.visible: hovered
                    ToolTip.text: studentList.quickGradeLabel
                    onClicked: studentList.openQuickGrading()
                }
                ToolButton {
                    objectName: "studentListChecklists"
                    contentItem: AppIcon { glyph: studentList.checklistsGlyph; size: 24 }
                    Accessible.name: studentList.checklistsLabel
                    ToolTip.visible: hovered
                    ToolTip.text: studentList.checklistsLabel
                    onClicked: studentList.openChecklists()
                }
                ToolButton {
                    objectName: "studentListSeating"
                    contentItem: AppIcon { glyph: studentList.seatingGlyph; size: 24 }
                    Accessible.name: studentList.seatingLabel
                    ToolTip.visible: hovered
                    ToolTip.text: studentList.seatingLabel
                    onClicked: studentList.openSeatingPlan()
                }
                ToolButton {
                    id: exportButton
                    objectName: "studentListExport"
                    contentItem: AppIcon { glyph: studentList.exportGlyph; size: 24 }
                    Accessible.name: studentList.exportLabel
                    ToolTip.visible: hovered
                    ToolTip.text: studentList.exportLabel
                    onClicked: studentList.exportClass(exportButton)
                }
                ToolButton {
                    objectName: "studentListSettings"
                    contentItem: AppIcon { glyph: studentList.settingsGlyph; size: 24 }
                    Accessible.name: studentList.settingsLabel
                    ToolTip.visible: hovered
                    ToolTip.text: studentList.settingsLabel
                    onClicked: studentList.openSettings()
                }
            }
        }

        StudentListBody {
            anchors.fill: parent
            model: studentList
            wide: screen.wide
        }

        Button {
            objectName: "studentListQuickGradeFab"
            visible: !screen.wide && screen.canQuickGrade
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            height: 56
            highlighted: true
            Accessible.name: studentList.quickGradeLabel
            contentItem: Row {
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: studentList.quickGradeGlyph
                    size: 24
                    color: Theme.color.onPrimary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: studentList.quickGradeLabel
                    color: Theme.color.onPrimary
                    font: Theme.text.labelLarge
                }
            }
            background: Rectangle {
                radius: 16
                color: parent.down ? Qt.darker(Theme.color.primary, 1.15) : Theme.color.primary
            }
            onClicked: studentList.openQuickGrading()
        }
    }
}
