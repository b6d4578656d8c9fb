import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.WebLogin

// The sending side of the web login. This platform has no camera scanner: the teacher pastes
// the connection code the browser copied.
Page {
    id: screen

    readonly property alias model: scannerModel

    WebLoginScannerModel { id: scannerModel }

    header: ToolBar {
        ToolButton {
            id: back
            objectName: "webLoginScannerBack"
            visible: scannerModel.canGoBack
            anchors.verticalCenter: parent.verticalCenter
            x: 4
            Accessible.name: scannerModel.backLabel
            onClicked: scannerModel.goBack()
            contentItem: AppIcon {
                glyph: scannerModel.backGlyph
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        Label {
            objectName: "webLoginScannerTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: back.visible ? back.x + back.width + 8 : 16
            width: parent.width - x - 16
            text: scannerModel.title
            font: Theme.text.titleLarge
            elide: Text.ElideRight
        }
    }

    ColumnLayout {
        objectName: "webLoginScannerNoCamera"
        anchors.centerIn: parent
        width: Math.min(440, parent.width - 48)
        spacing: 16

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: scannerModel.qrGlyph
            size: 72
            color: Theme.color.primary
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: scannerModel.noCameraText
            font: Theme.text.titleMedium
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: scannerModel.noCameraHint
            font: Theme.text.bodyMedium
            color: Theme.color.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "webLoginScannerPaste"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            enabled: !scannerModel.busy
            text: scannerModel.pasteGlyph + "  " + scannerModel.pasteLabel
            onClicked: scannerModel.openCodeDialog()
        }
    }

    Rectangle {
        objectName: "webLoginScannerBusy"
        anchors.fill: parent
        visible: scannerModel.busy
        color: Qt.rgba(0, 0, 0, 0.5)
        LoadingState { anchors.fill: parent }
        MouseArea { anchors.fill: parent }
    }
}
