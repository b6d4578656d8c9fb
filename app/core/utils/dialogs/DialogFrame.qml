import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils

// The frame of every dialog: a centred dialog on wide windows, a full-width bottom sheet with a
// drag handle on compact ones. Title, the caller's content and the caller's actions; the form,
// widths and closing rules come from the frame's model.
Popup {
    id: popup

    required property DialogFrameModel frame
    property real dragOffset: 0

    objectName: "dialogFrame"
    modal: true
    focus: true
    padding: 0
    // A dialog whose action runs stays open until the action ends.
    readonly property bool closable: !frame.scope.busy
    closePolicy: (frame.closesOnEscape && closable ? Popup.CloseOnEscape : Popup.NoAutoClose)
                 | (frame.barrierDismissible && closable ? Popup.CloseOnPressOutside : Popup.NoAutoClose)

    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    readonly property real bodyWidth: frame.contentWidth(content.item ? content.item.implicitWidth : 0, windowWidth)

    width: frame.compact ? windowWidth : bodyWidth + 48
    height: Math.min(body.implicitHeight, windowHeight - (frame.compact ? keyboardHeight + 24 : 48))
    x: frame.compact ? 0 : Math.round((windowWidth - width) / 2)
    y: frame.compact ? windowHeight - keyboardHeight - height + dragOffset : Math.round((windowHeight - height) / 2)

    onClosed: frame.closed()

    Connections {
        target: popup.frame
        function onCloseRequested() { popup.close() }
    }

    background: Rectangle {
        color: Theme.color.surfaceContainerHigh
        radius: 28
        // The sheet is square at the bottom edge of the window.
        Rectangle {
            visible: popup.frame.compact
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    Overlay.modal: Rectangle {
        color: Qt.alpha(Theme.color.scrim, 0.32)
    }

    contentItem: DialogAutoFokus {
        id: body
        objectName: "dialogBody"

        DialogScope.scope: popup.frame.scope
        erstfokus: actions.item ? actions.item.firstAnchor : null
        destruktiv: actions.item ? actions.item.destructiveAnchor : null

        implicitHeight: column.implicitHeight + (popup.frame.compact ? 8 : 24) + 24

        ColumnLayout {
            id: column
            x: 24
            y: popup.frame.compact ? 8 : 24
            width: body.width - 48
            height: body.height - y - 24
            spacing: 16

            Rectangle {
                id: handle
                objectName: "dialogDragHandle"
                visible: popup.frame.compact
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 32
                implicitHeight: 4
                radius: 2
                color: Qt.alpha(Theme.color.onSurfaceVariant, 0.4)

                DragHandler {
                    target: null
                    xAxis.enabled: false
                    enabled: popup.frame.barrierDismissible && popup.closable
                    grabPermissions: PointerHandler.CanTakeOverFromAnything
                    onTranslationChanged: popup.dragOffset = Math.max(0, translation.y)
                    onActiveChanged: {
                        if (!active) {
                            if (popup.frame.dragDismisses(popup.dragOffset, popup.height))
                                popup.close()
                            popup.dragOffset = 0
                        }
                    }
                }
            }

            Label {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: popup.frame.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: Theme.text.titleLarge.family
                font.pixelSize: Theme.text.titleLarge.pixelSize
                font.weight: Font.ExtraBold
                color: Theme.color.onSurface
            }

            Flickable {
                id: scroller
                objectName: "dialogContentScroller"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: contentHeight
                contentWidth: width
                contentHeight: content.item ? content.item.implicitHeight : 0
                clip: true
                interactive: popup.frame.isScrollable && contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                }

                // The keyboard's focus stays in sight: Tab down a long list scrolls along.
                function reveal(item) {
                    let inside = item
                    while (inside !== null && inside !== content)
                        inside = inside.parent
                    // Before its first layout the frame has no height: nothing to keep in sight yet.
                    if (inside === null || !interactive || height <= 0)
                        return
                    const top = item.mapToItem(content, 0, 0).y
                    if (top < contentY)
                        contentY = Math.max(0, top)
                    else if (top + item.height > contentY + height)
                        contentY = Math.min(contentHeight - height, top + item.height - height)
                }
                Connections {
                    target: popup.contentItem.Window.window
                    function onActiveFocusItemChanged() {
                        scroller.reveal(popup.contentItem.Window.window.activeFocusItem)
                    }
                }

                Loader {
                    id: content
                    objectName: "dialogContent"
                    width: scroller.width
                    Component.onCompleted: {
                        if (popup.frame.contentSource.toString().length > 0)
                            setSource(popup.frame.contentSource, popup.frame.contentProperties)
                    }
                }
            }

            Loader {
                id: actions
                objectName: "dialogActions"
                Layout.fillWidth: true
                visible: status === Loader.Ready
                Component.onCompleted: {
                    if (popup.frame.actionsSource.toString().length > 0)
                        setSource(popup.frame.actionsSource, popup.frame.actionsProperties)
                }
            }
        }
    }
}
