import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme
import Sorvantik.Utils

// The choice of the retention period: the periods with the check mark on the selected one, the
// switch for deleting automatically while a period is selected, and the preview.
Column {
    id: content
    objectName: "retentionChoiceContent"

    property DialogFrameModel dialog: null
    // A RetentionChoiceModel.
    property var model: null

    spacing: 4

    component Divider: Rectangle {
        width: content.width
        height: 1
        color: Theme.color.outlineVariant
    }

    Label {
        width: content.width
        bottomPadding: 8
        text: content.model.intro
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
        color: Theme.color.onSurface
    }
    Repeater {
        model: content.model.options
        delegate: ItemDelegate {
            id: option
            required property var modelData
            required property int index
            objectName: "retentionOption" + index
            width: content.width
            height: 48
            text: modelData.label
            Accessible.name: modelData.label
            Accessible.checked: modelData.checked
            onClicked: content.model.chooseOption(index)
            contentItem: Item {
                Label {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: option.modelData.label
                    textFormat: Text.PlainText
                    font: Theme.text.bodyLarge
                    color: Theme.color.onSurface
                }
                AppIcon {
                    objectName: "retentionOptionCheck"
                    visible: option.modelData.checked
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: content.model.checkGlyph
                    color: Theme.color.primary
                }
            }
        }
    }
    Divider { visible: content.model.offersAutomatic }
    Item {
        visible: content.model.offersAutomatic
        width: content.width
        height: visible ? Math.max(56, automaticTexts.implicitHeight + 16) : 0
        Column {
            id: automaticTexts
            anchors.left: parent.left
            anchors.right: automaticSwitch.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            Label {
                width: parent.width
                text: content.model.automaticTitle
                textFormat: Text.PlainText
                font: Theme.text.bodyLarge
                color: Theme.color.onSurface
            }
            Label {
                width: parent.width
                text: content.model.automaticSubtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.text.bodySmall
                color: Theme.color.onSurfaceVariant
            }
        }
        Switch {
            id: automaticSwitch
            objectName: "retentionAutomatic"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: content.model.automatic
            Accessible.name: content.model.automaticTitle
            onToggled: {
                content.model.setAutomatic(checked)
                checked = Qt.binding(() => content.model.automatic)
            }
        }
    }
    Divider {}
    RetentionPreview {
        width: content.width
        topPadding: 8
        text: content.model.previewText
        note: content.model.previewNote
        infoGlyph: content.model.infoGlyph
    }
}
