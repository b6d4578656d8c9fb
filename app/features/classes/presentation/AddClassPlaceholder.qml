import QtQuick
import QtQuick.Controls
import Sorvantik.Classes
import Sorvantik.Theme

// A tappable panel, two thirds as high as wide, in a dashed outline: a large add icon over the
// text.
Item {
    id: placeholder

    property string text
    property string glyph
    signal tapped()

    implicitHeight: width * 2 / 3
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: placeholder.text
    Accessible.onPressAction: placeholder.tapped()

    DashedRectPainter {
        anchors.fill: parent
        color: Qt.alpha(Theme.color.primary, 0.5)
    }
    Column {
        anchors.centerIn: parent
        spacing: 8
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: placeholder.glyph
            size: 48
            color: Qt.alpha(Theme.color.primary, 0.7)
        }
        Label {
            objectName: "placeholderText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.text
            textFormat: Text.PlainText
            font: Theme.text.titleMedium
            color: Theme.color.primary
        }
    }
    TapHandler {
        onTapped: placeholder.tapped()
    }
}
