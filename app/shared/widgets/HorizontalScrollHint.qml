import QtQuick
import Sorvantik.Theme
import Sorvantik.Widgets

// A horizontal strip that fades its edges, with an arrow on the right, while more content lies
// beyond them. The fades take no input.
Item {
    id: hint

    default property alias content: strip.flickableData
    property color fadeColor: Theme.color.surface
    property alias padding: strip.leftMargin
    property alias contentWidth: strip.contentWidth
    readonly property alias flickable: strip

    implicitHeight: strip.contentHeight

    ScrollHintModel { id: model; objectName: "scrollHintModel" }

    Flickable {
        id: strip
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        rightMargin: leftMargin
        boundsBehavior: Flickable.StopAtBounds
        contentHeight: height

        function check() {
            model.check(contentX, originX - leftMargin, originX + contentWidth + rightMargin - width)
        }
        onContentXChanged: check()
        onContentWidthChanged: Qt.callLater(check)
        onWidthChanged: Qt.callLater(check)
        Component.onCompleted: Qt.callLater(check)
    }

    Rectangle {
        objectName: "leftFade"
        visible: model.moreLeft
        enabled: false
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 24
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: hint.fadeColor }
            GradientStop { position: 1; color: Qt.alpha(hint.fadeColor, 0) }
        }
    }

    Rectangle {
        objectName: "rightFade"
        visible: model.moreRight
        enabled: false
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 24
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.alpha(hint.fadeColor, 0) }
            GradientStop { position: 1; color: hint.fadeColor }
        }
        Rectangle {
            anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
            width: 24
            height: 24
            radius: 12
            color: hint.fadeColor
            AppIcon {
                anchors.centerIn: parent
                glyph: model.chevron
                size: 20
                color: Theme.color.primary
            }
        }
    }
}
