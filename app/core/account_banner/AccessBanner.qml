import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.AccountBanner
import Sorvantik.Theme
import Sorvantik.Widgets

// The account strip above the work area; without a notice it takes no space.
Rectangle {
    id: bar
    property alias model: bannerModel

    readonly property color background: bannerModel.tone === "error" ? Theme.color.errorContainer
                                        : bannerModel.tone === "warning" ? Theme.status.warningContainer
                                        : Theme.color.primaryContainer
    readonly property color foreground: bannerModel.tone === "error" ? Theme.color.onErrorContainer
                                        : bannerModel.tone === "warning" ? Theme.status.onWarningContainer
                                        : Theme.color.onPrimaryContainer

    visible: bannerModel.shown
    implicitHeight: visible ? Math.max(row.implicitHeight + 16, 48) : 0
    color: background

    AccessBannerModel { id: bannerModel }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12

        AppIcon {
            glyph: bannerModel.icon
            size: 20
            color: bar.foreground
        }
        Label {
            objectName: "accessBannerText"
            Layout.fillWidth: true
            text: bannerModel.text
            textFormat: Text.PlainText
            color: bar.foreground
            font.weight: Font.Medium
            wrapMode: Text.WordWrap
        }
        Button {
            objectName: "accessBannerAction"
            visible: bannerModel.action !== "none"
            enabled: !bannerModel.busy
            // The app's button style draws no fill of its own: the label's colour needs this one.
            background: Rectangle {
                implicitHeight: 36
                radius: height / 2
                color: bar.foreground
                opacity: parent.enabled ? 1 : 0.6
            }
            contentItem: BusyLabel {
                busy: bannerModel.busy
                Label {
                    text: bannerModel.actionLabel
                    textFormat: Text.PlainText
                    color: bar.background
                }
            }
            onClicked: bannerModel.act()
        }
    }
}
