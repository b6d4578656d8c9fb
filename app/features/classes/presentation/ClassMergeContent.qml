import QtQuick
import QtQuick.Controls
import Sorvantik.Classes
import Sorvantik.Theme
import Sorvantik.Utils

// The merge dialog: the warning, the target chooser over the classes of the source's year, and
// why a chosen target cannot take the source.
Column {
    id: content
    objectName: "classMergeContent"

    property DialogFrameModel dialog: null
    // A ClassMergeModel.
    property var model: null

    spacing: 12

    Rectangle {
        width: content.width
        height: warning.implicitHeight + 24
        radius: 12
        color: Theme.color.errorContainer
        Label {
            id: warning
            objectName: "mergeWarning"
            x: 12
            y: 12
            width: parent.width - 24
            text: content.model.warning
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.text.bodyMedium
            color: Theme.color.onErrorContainer
        }
    }
    Label {
        text: content.model.chooserLabel
        textFormat: Text.PlainText
        font: Theme.text.labelMedium
        color: Theme.color.onSurfaceVariant
    }
    ComboBox {
        objectName: "mergeTarget"
        width: content.width
        model: content.model.choices
        currentIndex: content.model.targetIndex
        displayText: currentIndex >= 0 ? currentText : ""
        onActivated: (index) => content.model.targetIndex = index
        delegate: ItemDelegate {
            required property string modelData
            required property int index
            objectName: "mergeTargetEntry"
            width: ListView.view ? ListView.view.width : implicitWidth
            contentItem: Label {
                text: modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }
    }
    Label {
        objectName: "mergeMismatch"
        visible: text !== ""
        width: content.width
        text: content.model.mismatch
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
        color: Theme.color.error
    }
}
