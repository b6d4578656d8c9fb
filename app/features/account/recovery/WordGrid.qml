import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// The words as numbered tiles that wrap in rows.
Flow {
    id: grid

    // {"number", "word"} per word, from a view-model.
    property var tiles: []

    spacing: 8

    Repeater {
        model: grid.tiles
        delegate: Rectangle {
            required property var modelData
            objectName: "wordTile"
            width: tileText.implicitWidth + 16
            height: tileText.implicitHeight + 10
            radius: 6
            color: "transparent"
            border.color: Qt.rgba(Theme.color.outline.r, Theme.color.outline.g, Theme.color.outline.b, 0.3)
            Row {
                id: tileText
                anchors.centerIn: parent
                Label {
                    text: modelData.number
                    textFormat: Text.PlainText
                    color: Theme.color.onSurfaceVariant
                }
                Label {
                    text: modelData.word
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    color: Theme.color.onSurface
                }
            }
        }
    }
}
