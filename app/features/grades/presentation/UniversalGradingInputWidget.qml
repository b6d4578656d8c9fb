import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Theme

// The grade input of the grading form: a grid of grade buttons for a scale with options, a
// slider with a number field for a continuous one. Made anew for each input generation of the
// form; the digit keys enter the option labelled with that digit.
Item {
    id: input
    objectName: "universalGradingInput"

    required property UniversalGradingFormModel form

    readonly property var grid: form.buttonGrid(width, Theme.fontFactor)
    readonly property int rowCount: Math.ceil(form.optionLabels.length / Math.max(1, grid.perRow))
    // The button carrying the grade-key focus handle ("Notentaste").
    property Item gradeKey: null

    implicitWidth: form.continuous ? 320 : form.optionLabels.length * 55
    implicitHeight: form.continuous ? continuousRow.implicitHeight : rowCount * (grid.buttonHeight + 8) - 8

    Keys.onPressed: event => {
        if (input.form.digitKey(event.key, event.modifiers))
            event.accepted = true
    }

    // The grade key takes the focus once the keys are laid out where they are shown: a page made
    // hidden lays its keys out (and makes them anew for its width) only as it appears.
    property bool focusWanted: form.autofocus
    function focusGradeKey() {
        if (!input.focusWanted || !input.gradeKey || !input.gradeKey.visible || input.width <= 0)
            return
        input.gradeKey.forceActiveFocus()
        input.focusWanted = !input.gradeKey.activeFocus
    }
    Component.onCompleted: Qt.callLater(input.focusGradeKey)
    onVisibleChanged: Qt.callLater(input.focusGradeKey)
    onWidthChanged: Qt.callLater(input.focusGradeKey)
    onGradeKeyChanged: Qt.callLater(input.focusGradeKey)

    Column {
        visible: !input.form.continuous
        width: parent.width
        spacing: 8

        Repeater {
            model: input.form.continuous ? 0 : input.rowCount

            Row {
                id: gradeRow
                required property int index
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8

                Repeater {
                    model: Math.min(input.grid.perRow, input.form.optionLabels.length - gradeRow.index * input.grid.perRow)

                    AbstractButton {
                        id: gradeButton
                        objectName: "gradeButton"

                        required property int index
                        readonly property int option: gradeRow.index * input.grid.perRow + index
                        readonly property bool selected: input.form.selectedIndex === option

                        width: input.grid.buttonWidth
                        height: input.grid.buttonHeight
                        enabled: input.form.enabled
                        text: input.form.optionLabels[option]
                        focusPolicy: Qt.StrongFocus

                        Accessible.role: Accessible.Button
                        Accessible.name: input.form.buttonAccessibleName(option)
                        Accessible.checkable: true
                        Accessible.checked: selected

                        Component.onCompleted: {
                            if (option === input.form.focusIndex)
                                input.gradeKey = gradeButton
                        }
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        onClicked: input.form.tapOption(option)

                        KeyboardFocusBuilder {
                            id: buttonFocus
                            focusItem: gradeButton
                        }

                        contentItem: Text {
                            text: gradeButton.text
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: Theme.text.titleMedium.family
                            font.pixelSize: Theme.text.titleMedium.pixelSize
                            font.weight: Font.Bold
                            color: gradeButton.selected ? Theme.color.onPrimary : Theme.color.onSurfaceVariant
                        }
                        background: Rectangle {
                            radius: 8
                            color: gradeButton.selected ? Theme.color.primary : Theme.color.surfaceContainerHigh
                            border.width: buttonFocus.ringVisible ? Theme.focusRingWidth : gradeButton.selected ? 2 : 0
                            border.color: buttonFocus.ringVisible ? Theme.color.focusRing : Theme.color.primary
                            Behavior on color { ColorAnimation { duration: 200 } }
                        }
                    }
                }
            }
        }
    }

    Row {
        id: continuousRow
        visible: input.form.continuous
        width: parent.width
        spacing: 12

        Slider {
            id: slider
            objectName: "gradeSlider"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - numberField.width - parent.spacing
            from: input.form.sliderFrom
            to: input.form.sliderTo
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: input.form.sliderValue
            enabled: input.form.enabled
            Accessible.name: input.form.sliderLabel
            onMoved: input.form.slide(value)
        }
        TextField {
            id: numberField
            objectName: "gradeNumberField"
            anchors.verticalCenter: parent.verticalCenter
            width: 96
            horizontalAlignment: TextInput.AlignHCenter
            enabled: input.form.enabled
            text: input.form.fieldText
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onTextEdited: input.form.editField(text)
            SelectAllFocusNode {
                field: numberField
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: input.form.unit
                textFormat: Text.PlainText
                font: Theme.text.bodySmall
                color: Theme.color.onSurfaceVariant
            }
        }
    }
}
