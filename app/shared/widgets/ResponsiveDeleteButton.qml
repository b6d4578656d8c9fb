import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// A delete action: the destructive text button in a window at least 400 wide,
// an icon button with the label as its tooltip below (the window's width, not the space here).
Item {
    id: control

    property string label
    // The icon's glyph text.
    property string icon
    // The labelled button shows the icon before its label too.
    property bool iconWithLabel: false
    signal pressed()

    readonly property bool labelled: WidgetRules.deleteButtonLabelled(Window.width)
    // The icon button's tooltip: the label.
    readonly property string tooltip: labelled ? "" : label

    implicitWidth: labelled ? textButton.implicitWidth : iconButton.implicitWidth
    implicitHeight: labelled ? textButton.implicitHeight : iconButton.implicitHeight
    activeFocusOnTab: false

    DestructiveTextButton {
        id: textButton
        objectName: "deleteTextButton"
        visible: control.labelled
        anchors.fill: parent
        label: control.label
        glyph: control.iconWithLabel ? control.icon : ""
        onClicked: control.pressed()
    }
    ToolButton {
        id: iconButton
        objectName: "deleteIconButton"
        visible: !control.labelled
        anchors.fill: parent
        Accessible.name: control.label
        ToolTip.visible: hovered || visualFocus
        ToolTip.text: control.tooltip
        contentItem: AppIcon {
            glyph: control.icon
            size: 24
            color: Theme.color.error
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: control.pressed()
    }
}
