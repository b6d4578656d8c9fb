import QtQuick

// A coloured status bar's content: filled buttons inside take the bar's text colour as their
// fill and the bar's fill as their label (the bar's colours swapped), through the palette they
// inherit. The style's filled button honours the palette below such a scope.
Item {
    id: scope

    property color background
    property color foreground
    readonly property bool swapsButtonColors: true
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    palette.button: foreground
    palette.buttonText: background

    Item {
        id: holder
        anchors.fill: parent
    }
}
