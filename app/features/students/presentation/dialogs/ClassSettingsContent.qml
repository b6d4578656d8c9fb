import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// "Klasseneinstellungen": the grading systems, then the weighting bars with the switch for a
// different weighting in the second semester (its bar appears over 200 ms).
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 12

    Label {
        text: content.model.systemsTitle
        font: Theme.text.titleSmall
        color: Theme.color.primary
    }
    GridLayout {
        Layout.fillWidth: true
        // Side by side only when both chosen names fit whole.
        columns: content.width >= Math.max(400, examChooser.implicitWidth + participationChooser.implicitWidth + 12) ? 2 : 1
        columnSpacing: 12
        rowSpacing: 12

        GradingSystemDropdown {
            id: examChooser
            objectName: "classSettingsExam"
            Layout.fillWidth: true
            purpose: "exam"
            country: content.model.country
            value: content.model.examSystemId
            label: content.model.examLabel
            onChanged: (id) => content.model.examSystemId = id
        }
        GradingSystemDropdown {
            id: participationChooser
            objectName: "classSettingsParticipation"
            Layout.fillWidth: true
            purpose: "participation"
            country: content.model.country
            value: content.model.participationSystemId
            onChanged: (id) => content.model.participationSystemId = id
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        height: 1
        color: Theme.color.outlineVariant
    }
    Label {
        text: content.model.weightsTitle
        font: Theme.text.titleSmall
        color: Theme.color.primary
    }

    WeightSplitBar {
        objectName: "classSettingsFirstOral"
        Layout.fillWidth: true
        label: content.model.firstOralCaption
        value: content.model.semester1OralWeight
        onChanged: (value) => content.model.semester1OralWeight = value
    }
    Switch {
        objectName: "classSettingsDifferentSecond"
        text: content.model.switchLabel
        checked: content.model.differentSecond
        onToggled: content.model.differentSecond = checked
    }
    Item {
        id: secondSlot
        Layout.fillWidth: true
        clip: true
        implicitHeight: content.model.differentSecond ? secondBar.implicitHeight : 0
        // Shown as soon as the switch is on: hidden, the bar's column would measure 0 high and the
        // slot would never open.
        visible: content.model.differentSecond || implicitHeight > 0
        Behavior on implicitHeight { NumberAnimation { duration: 200 } }

        WeightSplitBar {
            id: secondBar
            objectName: "classSettingsSecondOral"
            width: secondSlot.width
            label: content.model.secondOralCaption
            value: content.model.semester2OralWeight
            onChanged: (value) => content.model.semester2OralWeight = value
        }
    }
    WeightSplitBar {
        objectName: "classSettingsSemesters"
        Layout.fillWidth: true
        label: content.model.semesterCaption
        value: content.model.semester1Weight
        onChanged: (value) => content.model.semester1Weight = value
    }
}
