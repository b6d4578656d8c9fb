import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// The one field of the add and rename dialogs of a checklist, focused at once.
Column {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 4

    Label {
        visible: text.length > 0
        text: content.model.fieldLabel
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    TextField {
        objectName: "checklistNameField"
        width: content.width
        text: content.model.text
        placeholderText: content.model.hint
        inputMethodHints: Qt.ImhNone
        onTextEdited: content.model.text = text
        Component.onCompleted: forceActiveFocus()
    }
}
