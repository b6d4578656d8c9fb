import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Seating

// One pupil's desk on the canvas, or a tile of the pool: what `look` (a SeatTileLook) says,
// drawn in the colours of its style. Each desk is its own item, so a change repaints one desk.
Item {
    id: desk

    property var look
    // Called by the remove button ("Vom Platz entfernen").
    property var onRemove: null
    // False where the gestures around the tile report its taps (the canvas).
    property bool ownTaps: true
    signal tapped()

    width: 120
    height: 100
    opacity: look.opacity
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Accessible.role: Accessible.Button
    Accessible.name: look.accessibleLabel
    Accessible.onPressAction: desk.tapped()

    readonly property color fill: {
        switch (look.style) {
        case SeatGlyphs.collisionStyle: return Theme.color.errorContainer
        case SeatGlyphs.tickedStyle: return Qt.alpha(Theme.color.primary, 0.2)
        case SeatGlyphs.placedStyle: return Theme.color.primaryContainer
        default: return Theme.seat.tile
        }
    }
    readonly property color circle: {
        switch (look.style) {
        case SeatGlyphs.collisionStyle: return Theme.color.errorContainer
        case SeatGlyphs.tickedStyle: return Qt.alpha(Theme.color.primary, 0.2)
        case SeatGlyphs.placedStyle: return Qt.alpha(Theme.color.onPrimaryContainer, 0.1)
        default: return Theme.seat.avatar
        }
    }
    readonly property color iconColor: {
        switch (look.style) {
        case SeatGlyphs.collisionStyle: return Theme.color.error
        case SeatGlyphs.tickedStyle: return Theme.color.primary
        case SeatGlyphs.placedStyle: return Theme.color.onPrimaryContainer
        default: return Theme.seat.onTile
        }
    }
    readonly property color nameColor: {
        switch (look.style) {
        case SeatGlyphs.collisionStyle: return Theme.color.error
        case SeatGlyphs.tickedStyle: return Theme.color.onSurface
        case SeatGlyphs.placedStyle: return Theme.color.onPrimaryContainer
        default: return Theme.seat.onTile
        }
    }

    SoftShadow {
        visible: desk.look.shadow
        x: -blur
        y: (desk.look.liftedShadow ? 8 : 3) - blur
        width: desk.width + 2 * blur
        height: desk.height + 2 * blur
        radius: 12
        blur: desk.look.liftedShadow ? 12 : 6
        color: Qt.rgba(0, 0, 0, desk.look.liftedShadow ? 0.3 : 0.1)
    }

    Rectangle {
        id: tile
        objectName: "deskTile"
        anchors.fill: parent
        radius: 12
        color: desk.fill
        border.width: desk.look.style === SeatGlyphs.collisionStyle ? 3
                      : desk.look.style === SeatGlyphs.tickedStyle ? 2.5
                      : desk.look.style === SeatGlyphs.placedStyle ? 1.5 : 0
        border.color: desk.look.style === SeatGlyphs.placedStyle ? Qt.alpha(Theme.color.primary, 0.3)
                      : desk.look.style === SeatGlyphs.collisionStyle ? Theme.color.error : Theme.color.primary
        Behavior on color { ColorAnimation { duration: 100 } }
        Behavior on border.width { NumberAnimation { duration: 100 } }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            radius: 14
            color: desk.circle
            AppIcon {
                anchors.centerIn: parent
                glyph: desk.look.icon
                size: 16
                color: desk.iconColor
            }
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "deskName"
            x: 4
            width: parent.width - 8
            horizontalAlignment: Text.AlignHCenter
            text: desk.look.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.text.bodySmall.family
            font.pixelSize: Theme.text.bodySmall.pixelSize
            font.weight: Font.Bold
            color: desk.nameColor
            Accessible.ignored: true
        }
        Item {
            width: parent.width
            height: 24

            Rectangle {
                objectName: "deskMetric"
                visible: desk.look.showsMetric
                anchors.horizontalCenter: parent.horizontalCenter
                y: 4
                width: metricRow.implicitWidth + 16
                height: metricRow.implicitHeight + 4
                radius: 6
                color: Qt.alpha(Theme.color.primary, 0.15)
                Row {
                    id: metricRow
                    anchors.centerIn: parent
                    spacing: 4
                    Text {
                        text: desk.look.metricGrade
                        textFormat: Text.PlainText
                        font.family: Theme.text.labelSmall.family
                        font.pixelSize: Theme.text.labelSmall.pixelSize
                        font.weight: Font.Black
                        color: Theme.color.onPrimaryContainer
                        Accessible.ignored: true
                    }
                    InlineValueDivider {
                        visible: desk.look.metricSymbol !== ""
                        height: parent.height
                        color: Theme.color.onPrimaryContainer
                    }
                    Text {
                        visible: desk.look.metricSymbol !== ""
                        text: desk.look.metricSymbol
                        textFormat: Text.PlainText
                        font.family: Theme.text.labelSmall.family
                        font.pixelSize: Theme.text.labelSmall.pixelSize
                        font.weight: Font.Black
                        color: Theme.color.onPrimaryContainer
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "deskDayGrade"
        visible: desk.look.dayGrade !== ""
        anchors { top: parent.top; right: parent.right; topMargin: 4; rightMargin: 4 }
        width: dayGradeText.implicitWidth + 8
        height: dayGradeText.implicitHeight + 2
        radius: 4
        color: Theme.color.surfaceContainerLowest
        Text {
            id: dayGradeText
            anchors.centerIn: parent
            text: desk.look.dayGrade
            textFormat: Text.PlainText
            font.family: Theme.text.labelSmall.family
            font.pixelSize: Theme.text.labelSmall.pixelSize
            font.weight: Font.Black
            color: Theme.color.onSurface
            Accessible.ignored: true
        }
    }

    SeatDayBadges {
        objectName: "deskBadges"
        look: desk.look
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 4 }
    }

    TapHandler {
        enabled: desk.ownTaps
        onTapped: desk.tapped()
    }

    ToolButton {
        objectName: "deskRemove"
        visible: desk.look.showsRemove
        x: desk.width - width + 8
        y: -8
        width: 36
        height: 36
        padding: 0
        text: ""
        ToolTip.visible: hovered
        ToolTip.text: SeatGlyphs.removeTooltip
        Accessible.name: SeatGlyphs.removeTooltip
        contentItem: AppIcon { glyph: SeatGlyphs.remove; size: 22; color: Theme.color.error; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        onClicked: if (typeof desk.onRemove === "function") desk.onRemove()
    }
}
