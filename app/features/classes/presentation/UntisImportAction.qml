import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// The app bar's WebUntis import: a disabled button with a small progress ring while an import
// runs, else the cloud-download button.
ToolButton {
    id: action

    property bool running: false
    property string tooltip
    property string glyph

    ToolTip.visible: hovered
    ToolTip.text: action.tooltip
    Accessible.name: action.tooltip
    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24
        BusyIndicator {
            objectName: "untisImportSpinner"
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: action.running
            running: visible
        }
        AppIcon {
            anchors.centerIn: parent
            visible: !action.running
            glyph: action.glyph
            size: 22
            color: action.enabled ? Theme.color.onSurface : Theme.color.onSurfaceVariant
        }
    }
}
