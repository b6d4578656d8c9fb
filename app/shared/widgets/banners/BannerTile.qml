import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Widgets

// One banner of a banner bar: icon, one line of text, and a filled button when the banner
// offers an action. Assistive technology sees one node: a button exactly when there is an action.
Rectangle {
    id: tile

    // A BannerSpec from a view-model.
    property alias spec: tileModel.spec
    property alias compact: tileModel.compact
    readonly property alias model: tileModel

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 44
    radius: 8
    color: Theme.color.surfaceContainerHigh

    Accessible.role: tileModel.hasAction ? Accessible.Button : Accessible.StaticText
    Accessible.name: tileModel.accessibleLabel
    Accessible.onPressAction: tileModel.press()

    ToolTip.visible: tileHover.hovered && tileModel.tooltip !== ""
    ToolTip.text: tileModel.tooltip
    ToolTip.delay: 400

    BannerTileModel {
        id: tileModel
        elided: titleText.truncated || detailText.truncated
    }

    HoverHandler { id: tileHover }

    // The whole tile presses the action too, with a rounded ink response.
    Rectangle {
        anchors.fill: parent
        radius: 8
        visible: tileModel.hasAction
        color: tileTap.pressed ? Theme.color.focusWash : tileHover.hovered ? Theme.color.hoverTint : "transparent"
    }
    TapHandler {
        id: tileTap
        enabled: tileModel.hasAction
        onTapped: tileModel.press()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 0

        AppIcon {
            glyph: tileModel.icon
            size: 18
            color: tileModel.hasAccent ? tileModel.accent : Theme.color.onSurfaceVariant
        }
        Text {
            id: titleText
            objectName: "bannerTitle"
            Layout.leftMargin: 8
            Layout.fillWidth: true
            // Whole pixels: the layout rounds a fractional width down, and the text then elides
            // with room beside it.
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.minimumWidth: 0
            text: tileModel.title
            textFormat: Text.PlainText
            font: Qt.font({ family: Theme.text.bodySmall.family, pixelSize: Theme.text.bodySmall.pixelSize,
                            weight: Font.DemiBold })
            color: Theme.color.onSurface
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        Text {
            id: detailText
            objectName: "bannerDetail"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: tileModel.detailPart
            textFormat: Text.PlainText
            font: Theme.text.bodySmall
            color: Theme.color.onSurfaceVariant
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
        Button {
            objectName: "bannerAction"
            visible: tileModel.hasAction
            Layout.leftMargin: 8
            highlighted: true
            horizontalPadding: tile.compact ? 12 : 16
            text: tileModel.actionLabel
            font: Qt.font({ family: Theme.text.bodySmall.family, pixelSize: Theme.text.bodySmall.pixelSize,
                            weight: Font.Bold })
            Accessible.ignored: true
            onClicked: tileModel.press()
        }
    }
}
