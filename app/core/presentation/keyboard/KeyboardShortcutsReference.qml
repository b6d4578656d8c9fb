import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// Every group of the catalogue in its order: title, description, then one line per row with the
// key cap in a fixed column and the label beside it.
Column {
    id: reference

    property DialogFrameModel dialog: null
    property var model: null

    objectName: "keyboardShortcutsReference"
    spacing: 20

    Repeater {
        model: reference.model ? reference.model.groups : []

        Column {
            id: group

            required property var modelData

            objectName: "shortcutGroup"
            width: reference.width
            spacing: 8

            Column {
                width: parent.width
                spacing: 2

                Label {
                    objectName: "shortcutGroupTitle"
                    width: parent.width
                    text: group.modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.text.titleSmall.family
                    font.pixelSize: Theme.text.titleSmall.pixelSize
                    font.letterSpacing: Theme.text.titleSmall.letterSpacing
                    font.weight: 600
                    color: Theme.color.onSurface
                }
                Label {
                    width: parent.width
                    text: group.modelData.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.text.bodySmall
                    color: Theme.color.onSurfaceVariant
                }
            }

            Repeater {
                model: group.modelData.rows

                Row {
                    id: line

                    required property var modelData

                    objectName: "shortcutRow"
                    width: group.width
                    spacing: 0

                    Item {
                        width: 150
                        height: cap.height

                        Rectangle {
                            id: cap
                            objectName: "shortcutKeyCap"
                            width: Math.min(capText.implicitWidth + 16, parent.width - 8)
                            height: capText.implicitHeight + 8
                            radius: 8
                            color: Theme.color.surfaceContainerHigh
                            border.width: 1
                            border.color: Theme.color.contour

                            Label {
                                id: capText
                                x: 8
                                y: 4
                                width: parent.width - 16
                                text: line.modelData.keys
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Theme.text.labelMedium.family
                                font.pixelSize: Theme.text.labelMedium.pixelSize
                                font.letterSpacing: Theme.text.labelMedium.letterSpacing
                                font.weight: 600
                                color: Theme.color.onSurface
                            }
                        }
                    }
                    Label {
                        objectName: "shortcutLabel"
                        width: line.width - 150
                        text: line.modelData.label
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.text.bodyMedium
                        color: Theme.color.onSurface
                    }
                }
            }
        }
    }
}
