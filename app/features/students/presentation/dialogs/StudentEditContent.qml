import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils

// The two name fields of "Namen bearbeiten", each with its own error line.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 4

    Label {
        text: content.model.firstNameLabel
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    TextField {
        objectName: "studentFirstName"
        Layout.fillWidth: true
        text: content.model.firstName
        onTextEdited: content.model.firstName = text
        Component.onCompleted: forceActiveFocus()
    }
    Label {
        objectName: "studentFirstNameError"
        visible: text.length > 0
        text: content.model.firstNameError
        font: Theme.text.bodySmall
        color: Theme.color.error
    }
    Label {
        Layout.topMargin: 8
        text: content.model.lastNameLabel
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    TextField {
        objectName: "studentLastName"
        Layout.fillWidth: true
        text: content.model.lastName
        onTextEdited: content.model.lastName = text
    }
    Label {
        objectName: "studentLastNameError"
        visible: text.length > 0
        text: content.model.lastNameError
        font: Theme.text.bodySmall
        color: Theme.color.error
    }
}
