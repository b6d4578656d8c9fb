import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// The class menu's entries; choosing one closes the menu with its index.
Column {
    id: menu
    objectName: "classMenu"

    property DialogFrameModel dialog: null
    // A ClassMenuModel.
    property var model: null

    Repeater {
        model: menu.model ? menu.model.entries : []
        Column {
            id: entry
            required property var modelData
            required property int index
            width: menu.width
            MenuSeparator {
                visible: entry.modelData.dividerBefore
                width: parent.width
            }
            ItemDelegate {
                objectName: "classMenuEntry" + entry.index
                width: parent.width
                text: entry.modelData.label
                contentItem: Row {
                    spacing: 16
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: entry.modelData.glyph
                        size: 22
                        color: entry.modelData.destructive ? Theme.color.error : Theme.color.onSurfaceVariant
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.label
                        textFormat: Text.PlainText
                        font.family: Theme.text.bodyLarge.family
                        font.pixelSize: Theme.text.bodyLarge.pixelSize
                        font.weight: entry.modelData.destructive ? Font.Bold : Theme.text.bodyLarge.weight
                        color: entry.modelData.destructive ? Theme.color.error : Theme.color.onSurface
                    }
                }
                onClicked: menu.dialog.close(entry.index)
            }
        }
    }
}
