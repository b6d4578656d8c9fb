import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// The entries of a menu dialog: an icon in a tinted circle, a bold title and a subtitle each,
// destructive ones in the error colour; Tab moves between them, Enter or Space chooses one.
Column {
    id: list

    // Maps: title, subtitle, glyph, destructive, divider.
    property var entries: []
    signal chosen(int index)

    spacing: 0

    Repeater {
        model: list.entries

        Column {
            id: cell

            required property var modelData
            required property int index

            width: list.width

            Rectangle {
                visible: cell.modelData.divider
                width: parent.width
                height: 1
                color: Theme.color.outlineVariant
            }

            ItemDelegate {
                id: entry
                objectName: "menuEntry"
                width: parent.width
                activeFocusOnTab: true
                text: cell.modelData.title
                Accessible.name: cell.modelData.title
                Accessible.description: cell.modelData.subtitle
                Keys.onReturnPressed: entry.clicked()
                Keys.onEnterPressed: entry.clicked()
                onClicked: list.chosen(cell.index)

                readonly property color tint: cell.modelData.destructive ? Theme.color.error : Theme.color.primary

                contentItem: Row {
                    spacing: 12
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 36
                        radius: 18
                        color: Qt.alpha(entry.tint, 0.12)
                        AppIcon {
                            anchors.centerIn: parent
                            glyph: cell.modelData.glyph
                            size: 20
                            color: entry.tint
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: entry.availableWidth - 48
                        Label {
                            objectName: "menuEntryTitle"
                            width: parent.width
                            text: cell.modelData.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: Theme.text.bodyLarge.family
                            font.pixelSize: Theme.text.bodyLarge.pixelSize
                            font.weight: Font.Bold
                            color: cell.modelData.destructive ? Theme.color.error : Theme.color.onSurface
                        }
                        Label {
                            visible: cell.modelData.subtitle !== ""
                            width: parent.width
                            text: cell.modelData.subtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.text.bodySmall
                            color: Theme.color.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
