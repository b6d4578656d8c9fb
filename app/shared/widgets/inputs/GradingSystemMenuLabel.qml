import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// A grading system's name in the dropdown; resting on it or a long press (`longPressed`, set by
// the entry around it) shows its description.
Label {
    id: menuLabel

    // An entry of GradingSystemDropdownModel.entries: {value, name, description}.
    property var system: null

    text: system ? system.name : ""
    textFormat: Text.PlainText
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
    font: Theme.text.bodyLarge
    color: Theme.color.onSurface

    property bool longPressed: false
    ToolTip.visible: (hover.hovered || longPressed) && ToolTip.text !== ""
    ToolTip.text: system ? system.description : ""
    ToolTip.delay: longPressed ? 0 : 600

    HoverHandler {
        id: hover
        onHoveredChanged: if (!hovered) menuLabel.longPressed = false
    }
}
