import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Update

// The update bar above the work area. Everything it shows comes from its model.
Rectangle {
    id: bar
    property alias model: bannerModel
    visible: bannerModel.shown
    implicitHeight: visible ? row.implicitHeight + 16 : 0
    color: bannerModel.background
    Behavior on color { ColorAnimation { duration: 200 } }

    AppUpdateBannerModel { id: bannerModel }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12

        Label {
            text: bannerModel.iconGlyph
            color: bannerModel.foreground
        }
        Label {
            Layout.fillWidth: true
            text: bannerModel.text
            color: bannerModel.foreground
            font.weight: Font.Medium
            wrapMode: Text.WordWrap
        }
        Button {
            text: bannerModel.downloadLabel
            palette.button: bannerModel.foreground
            palette.buttonText: bannerModel.background
            onClicked: bannerModel.download()
        }
        ToolButton {
            visible: bannerModel.closable
            text: "\u2715"
            palette.buttonText: bannerModel.foreground
            ToolTip.visible: hovered
            ToolTip.text: bannerModel.dismissLabel
            onClicked: bannerModel.dismiss()
        }
    }
}
