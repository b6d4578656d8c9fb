import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Grades
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// The assessment form: name, date row, type and semester (side by side from 400), the weight on
// its slider with the exact field, and, when editing, "Schnelleintragung".
Column {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    readonly property bool sideBySide: content.model.sideBySide(width)

    spacing: 16

    // A drop-down with its label above the shown text, as the other fields have it.
    component LabeledDropdown: ComboBox {
        id: dropdown

        property string label

        leftPadding: 16
        rightPadding: 40
        topPadding: 22
        bottomPadding: 6
        font: Theme.text.bodyLarge
        Accessible.name: label

        contentItem: Text {
            text: dropdown.displayText
            textFormat: Text.PlainText
            font: dropdown.font
            color: Theme.color.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            implicitWidth: 160
            implicitHeight: Math.max(56 + Theme.visualDensity * 4, 44)
            radius: Theme.fieldRadius
            color: Theme.color.surfaceContainerHighest
            border.width: dropdown.activeFocus ? 2 : 1
            border.color: dropdown.activeFocus ? Theme.color.primary : Theme.color.outline

            Text {
                x: dropdown.leftPadding
                y: 6
                width: parent.width - dropdown.leftPadding - dropdown.rightPadding
                text: dropdown.label
                textFormat: Text.PlainText
                font: Theme.text.bodySmall
                color: dropdown.activeFocus ? Theme.color.primary : Theme.color.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
    }

    TextField {
        objectName: "assessmentName"
        width: content.width
        placeholderText: content.model.nameLabel
        text: content.model.name
        onTextEdited: content.model.name = text
        Component.onCompleted: forceActiveFocus()
    }

    ItemDelegate {
        id: dateRow
        objectName: "assessmentDate"
        width: content.width
        activeFocusOnTab: true
        text: content.model.dateTitle
        Accessible.name: content.model.dateTitle + " " + content.model.dateText
        Keys.onReturnPressed: dateRow.clicked()
        Keys.onEnterPressed: dateRow.clicked()
        onClicked: content.model.pickDate(dateRow)
        contentItem: Row {
            spacing: 16
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: content.model.dateGlyph
                color: Theme.color.onSurfaceVariant
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Label {
                    text: content.model.dateTitle
                    textFormat: Text.PlainText
                    font: Theme.text.bodyLarge
                    color: Theme.color.onSurface
                }
                Label {
                    objectName: "assessmentDateText"
                    text: content.model.dateText
                    textFormat: Text.PlainText
                    font: Theme.text.bodyMedium
                    color: Theme.color.onSurfaceVariant
                }
            }
        }
    }

    GridLayout {
        width: content.width
        columns: content.sideBySide ? 2 : 1
        columnSpacing: 12
        rowSpacing: 16

        LabeledDropdown {
            objectName: "assessmentType"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: content.model.typeLabel
            model: content.model.typeItems
            currentIndex: content.model.typeIndex
            onActivated: index => content.model.typeIndex = index
        }
        LabeledDropdown {
            objectName: "assessmentSemester"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: content.model.semesterLabel
            model: content.model.semesterItems
            currentIndex: content.model.semesterIndex
            onActivated: index => content.model.semesterIndex = index
        }
    }

    LabeledSlider {
        objectName: "assessmentWeight"
        width: content.width
        label: content.model.weightLabel
        minLabel: content.model.weightMinLabel
        maxLabel: content.model.weightMaxLabel
        value: content.model.weight
        onChanged: value => content.model.slide(value)
        trailing: TextField {
            id: exact
            objectName: "assessmentWeightExact"
            width: 96
            implicitWidth: 96
            leftPadding: 30
            placeholderText: content.model.exactLabel
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            maximumLength: 12
            text: content.model.weightText
            onTextEdited: content.model.editWeight(text)

            Text {
                x: 16
                y: exact.topPadding
                height: exact.height - exact.topPadding - exact.bottomPadding
                verticalAlignment: Text.AlignVCenter
                text: content.model.exactPrefix
                textFormat: Text.PlainText
                font: exact.font
                color: Theme.color.onSurfaceVariant
            }
        }
    }
    Label {
        objectName: "assessmentWeightError"
        visible: text.length > 0
        width: content.width
        horizontalAlignment: Text.AlignRight
        text: content.model.weightError
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.error
    }

    Button {
        objectName: "assessmentQuickGrading"
        visible: content.model.editing
        width: content.width
        enabled: DialogScope.canAct
        text: content.model.quickLabel
        Accessible.name: content.model.quickLabel
        contentItem: Row {
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: content.model.quickGlyph
                size: 18
                color: Theme.color.primary
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: content.model.quickLabel
                textFormat: Text.PlainText
                font: Theme.text.labelLarge
                color: Theme.color.primary
            }
        }
        onClicked: content.model.openQuickGrading(content.dialog)
    }
}
