import QtQuick
import QtQuick.Controls
import Sorvantik.Keyboard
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
        delegate: SwipeDelegate {
            id: row
            required property var modelData

            objectName: modelData.key
            width: day.width
            padding: 0
            topPadding: 4
            bottomPadding: 4
            focusPolicy: Qt.NoFocus

            swipe.right: Rectangle {
                width: row.width
                height: row.height
                visible: row.swipe.position !== 0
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
            swipe.onCompleted: day.screen.swipeDelete(row.modelData.key)
            // The swipe makes its item on the first move without an owner; the row takes it.
            Connections {
                target: row.swipe
                function onRightItemChanged() {
                    QmlOwnership.adopt(row.swipe.rightItem, row);
                }
            }
            Connections {
                target: day.screen
                function onSwipeReturned(key) {
                    if (key === row.modelData.key)
                        row.swipe.close()
                }
            }

            background: Rectangle {
                color: Theme.color.surface
            }
            contentItem: Item {
                implicitHeight: Math.max(texts.implicitHeight, deleteButton.visible ? deleteButton.implicitHeight : 0)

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
    }
}
