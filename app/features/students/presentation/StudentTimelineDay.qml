import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// One day of the history: the date, then a row per entry. On windows wider than a phone's a row
// has a delete button; on every width it can be swiped from the end towards the start. Both ask
// first; a swiped row springs back unless the deletion took effect.
Column {
    id: day

    // The roles of the screen's day model.
    required property string date
    required property string dateText
    required property var entries
    property var screen: null

    objectName: "timelineDay-" + date
    spacing: 4
    bottomPadding: 24

    function toneColor(tone) {
        switch (tone) {
        case "unexcused": return Theme.color.error
        case "excused": return Theme.event.onExcusedContainer
        case "late": return Theme.event.onLateContainer
        }
        return Theme.color.onSurface
    }

    Label {
        objectName: "timelineDate"
        width: day.width
        text: day.dateText
        font.bold: true
        color: Theme.color.onSurface
    }

    Repeater {
        model: day.entries
        // A row moves left under the finger and uncovers the delete colour; released far enough
        // it stays open until the deletion's outcome is known, else it springs back. (Hand-made:
        // Qt 6.4's SwipeDelegate recurses without end when a row swiped once is pressed again.)
        delegate: Item {
            id: row
            required property var modelData
            // How far the row is pulled to the left (0 or less).
            property real offset: 0
            // Open and waiting for the answer of the confirmation and the deletion.
            property bool waiting: false

            objectName: modelData.key
            width: day.width
            height: rowContent.implicitHeight + 8
            clip: true

            Rectangle {
                objectName: "timelineSwipeBackground"
                anchors.fill: parent
                visible: row.offset < 0
                radius: 8
                color: Theme.color.error
                AppIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: day.screen.deleteGlyph
                    size: 20
                    color: Theme.color.onError
                }
            }

            Rectangle {
                id: surface
                x: row.offset
                width: row.width
                height: row.height
                // Covers the delete colour only while the row is pulled.
                color: row.offset < 0 ? Theme.color.surface : "transparent"
                Behavior on x {
                    enabled: !drag.active
                    NumberAnimation { duration: 150 }
                }

                Item {
                    id: rowContent
                    y: 4
                    width: parent.width
                    implicitHeight: Math.max(texts.implicitHeight,
                                             deleteButton.visible ? deleteButton.implicitHeight : 0)

                    Label {
                        id: bullet
                        text: "• "
                        font.bold: true
                        color: Theme.color.onSurface
                    }
                    Column {
                        id: texts
                        anchors.left: bullet.right
                        anchors.right: deleteButton.visible ? deleteButton.left : parent.right
                        anchors.rightMargin: 8
                        Label {
                            objectName: "timelineText"
                            width: parent.width
                            text: row.modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.weight: row.modelData.tone === "plain" ? Font.Normal : Font.Medium
                            color: day.toneColor(row.modelData.tone)
                        }
                        Label {
                            objectName: "timelineNote"
                            visible: row.modelData.note !== ""
                            width: parent.width
                            text: row.modelData.note
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.italic: true
                            color: Theme.color.onSurfaceVariant
                        }
                    }
                    ToolButton {
                        id: deleteButton
                        objectName: "timelineDelete"
                        visible: !row.ResponsiveHelper.isMobile
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: day.screen.deleteLabel
                        ToolTip.visible: hovered
                        ToolTip.text: day.screen.deleteLabel
                        contentItem: AppIcon {
                            glyph: day.screen.deleteGlyph
                            size: 20
                            color: Qt.alpha(Theme.color.error, 0.8)
                        }
                        onClicked: day.screen.deleteEntry(row.modelData.key)
                    }
                }
            }

            DragHandler {
                id: drag
                target: null
                yAxis.enabled: false
                enabled: !row.waiting
                onTranslationChanged: {
                    if (active)
                        row.offset = Math.min(0, translation.x)
                }
                onActiveChanged: {
                    if (active)
                        return
                    if (row.offset < -row.width * 0.4) {
                        row.offset = -row.width
                        row.waiting = true
                        day.screen.swipeDelete(row.modelData.key)
                    } else {
                        row.offset = 0
                    }
                }
            }

            Connections {
                target: day.screen
                function onSwipeReturned(key) {
                    if (key === row.modelData.key) {
                        row.waiting = false
                        row.offset = 0
                    }
                }
            }
        }
    }
}
