import QtQuick
import QtQuick.Controls.impl
import Sorvantik.Keyboard
import Sorvantik.Theme

// The box of a check box: outlined when clear, primary with an on-primary tick when checked.
Rectangle {
    id: box

    required property Item control

    KeyboardFocusBuilder {
        id: keyboardRing
        focusItem: box.control
    }
    readonly property bool marked: control.checkState !== Qt.Unchecked

    implicitWidth: 18
    implicitHeight: 18
    radius: 2
    color: !marked ? "transparent" : control.enabled ? Theme.color.primary : Qt.alpha(Theme.color.onSurface, 0.38)
    border.width: marked ? 0 : 2
    border.color: control.enabled ? Theme.color.onSurfaceVariant : Qt.alpha(Theme.color.onSurface, 0.38)

    ColorImage {
        anchors.centerIn: parent
        width: 14
        height: 14
        fillMode: Image.PreserveAspectFit
        visible: box.control.checkState === Qt.Checked
        source: "qrc:/qt-project.org/imports/QtQuick/Controls/Basic/images/check.png"
        color: Theme.color.onPrimary
    }

    Rectangle {
        anchors.centerIn: parent
        width: 10
        height: 2
        visible: box.control.checkState === Qt.PartiallyChecked
        color: Theme.color.onPrimary
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        visible: keyboardRing.ringVisible
        radius: 4
        color: "transparent"
        border.width: Theme.focusRingWidth
        border.color: Theme.color.focusRing
    }
}
