import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets

// A dropdown field of the grading systems a purpose ("exam" or "participation") offers in a
// country, filling the width it is given. It shows `value` as chosen (nothing when no entry holds
// it) and reports a pick through `onChanged(id)`; the caller keeps the value.
ComboBox {
    id: field

    property string purpose: "exam"
    property string country
    property string value
    property var onChanged: null
    // Empty for the purpose's own label.
    property string label
    // A colour, or undefined for the field's usual fill.
    property var fillColor: undefined
    readonly property alias menuModel: dropdownModel

    GradingSystemDropdownModel {
        id: dropdownModel
        purpose: field.purpose
        country: field.country
        value: field.value
        label: field.label
    }

    model: dropdownModel.entries
    textRole: "name"
    valueRole: "value"
    currentIndex: dropdownModel.currentIndex
    displayText: currentIndex >= 0 ? currentText : ""

    leftPadding: 16
    rightPadding: 40
    topPadding: 22
    bottomPadding: 6
    font: Theme.text.bodyLarge

    Accessible.name: dropdownModel.fieldLabel

    onActivated: (index) => {
        const id = dropdownModel.idAt(index)
        if (id !== "" && typeof field.onChanged === "function")
            field.onChanged(id)
    }

    delegate: ItemDelegate {
        id: entry

        required property var modelData
        required property int index

        objectName: "gradingSystemEntry"
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: field.highlightedIndex === index
        onPressAndHold: entryLabel.longPressed = true
        onReleased: entryLabel.longPressed = false
        contentItem: GradingSystemMenuLabel {
            id: entryLabel
            system: entry.modelData
        }
    }

    contentItem: Text {
        objectName: "gradingSystemShown"
        text: field.displayText
        textFormat: Text.PlainText
        font: field.font
        color: Theme.color.onSurface
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 240
        implicitHeight: Math.max(56 + Theme.visualDensity * 4, 44)
        radius: Theme.fieldRadius
        color: field.fillColor !== undefined && field.fillColor !== null ? field.fillColor
                                                                           : Theme.color.surfaceContainerHighest
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.color.primary : Theme.color.outline

        Text {
            objectName: "gradingSystemLabel"
            x: field.leftPadding
            y: 6
            width: parent.width - field.leftPadding - field.rightPadding
            text: dropdownModel.fieldLabel
            textFormat: Text.PlainText
            font: Theme.text.bodySmall
            color: field.activeFocus ? Theme.color.primary : Theme.color.onSurfaceVariant
            elide: Text.ElideRight
        }
    }
}
