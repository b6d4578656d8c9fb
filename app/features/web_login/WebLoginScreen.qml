import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.WebLogin

// The receiving side of the web login: the QR code of a fresh session with its countdown and
// fingerprint, the panel when the server cannot be reached, and the page after the hand-over.
Page {
    id: screen

    readonly property alias model: screenModel

    WebLoginScreenModel { id: screenModel }

    header: ToolBar {
        visible: !screenModel.handedOver
        Label {
            objectName: "webLoginTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: parent.width - 32
            text: screenModel.title
            font: Theme.text.titleLarge
            elide: Text.ElideRight
        }
    }

    ColumnLayout {
        objectName: "webLoginHandedOver"
        anchors.centerIn: parent
        visible: screenModel.handedOver
        spacing: 16
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: screenModel.successGlyph
            size: 96
            color: Theme.status.success
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: screenModel.handOverText
            font: Theme.text.titleMedium
        }
    }

    LoadingState {
        objectName: "webLoginLoading"
        anchors.fill: parent
        visible: !screenModel.handedOver && screenModel.showsLoading
    }

    Flickable {
        anchors.fill: parent
        visible: !screenModel.handedOver && !screenModel.showsLoading
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            objectName: "webLoginContent"
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            width: Math.min(480, parent.width - 48)
            spacing: 16

            BrandHeader { Layout.alignment: Qt.AlignHCenter }

            EmptyStateWidget {
                objectName: "webLoginGone"
                Layout.fillWidth: true
                visible: screenModel.channelState === "gone"
                title: screenModel.goneTitle
                message: screenModel.goneMessage
                icon: screenModel.goneGlyph
                actionLabel: screenModel.reconnectLabel
                actionIcon: screenModel.reconnectGlyph
                onAction: () => screenModel.reconnect()
            }

            Label {
                objectName: "webLoginHeading"
                Layout.alignment: Qt.AlignHCenter
                visible: screenModel.channelState === "ready"
                text: screenModel.heading
                font.family: Theme.text.titleMedium.family
                font.pixelSize: Theme.text.titleMedium.pixelSize
                font.bold: true
            }

            Rectangle {
                objectName: "webLoginQrPanel"
                Layout.alignment: Qt.AlignHCenter
                visible: screenModel.channelState === "ready"
                implicitWidth: 250 + 32
                implicitHeight: 250 + 32
                radius: 16
                color: "white"
                Image {
                    objectName: "webLoginQr"
                    anchors.centerIn: parent
                    width: 250
                    height: 250
                    sourceSize: Qt.size(250, 250)
                    fillMode: Image.PreserveAspectFit
                    smooth: false
                    cache: false
                    source: screenModel.qrSource
                }
            }

            Button {
                objectName: "webLoginCopy"
                Layout.alignment: Qt.AlignHCenter
                visible: screenModel.channelState === "ready"
                flat: true
                text: screenModel.copyGlyph + "  " + screenModel.copyLabel
                onClicked: screenModel.copyCode()
            }

            RowLayout {
                objectName: "webLoginCountdown"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 250
                spacing: 12
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: Theme.color.surfaceContainerHighest
                    Rectangle {
                        objectName: "webLoginCountdownBar"
                        width: parent.width * screenModel.countdownFraction
                        height: parent.height
                        radius: 3
                        color: screenModel.countdownUrgent ? Theme.color.error : Theme.status.info
                    }
                }
                Label {
                    objectName: "webLoginCountdownText"
                    text: screenModel.countdownText
                    font.bold: true
                }
            }

            Label {
                Layout.alignment: Qt.AlignHCenter
                visible: screenModel.channelState === "ready"
                text: screenModel.securityLabel
                font: Theme.text.bodyMedium
            }
            Label {
                objectName: "webLoginFingerprint"
                Layout.alignment: Qt.AlignHCenter
                visible: screenModel.channelState === "ready"
                text: screenModel.fingerprint
                font.family: Theme.text.headlineSmall.family
                font.pixelSize: Theme.text.headlineSmall.pixelSize
                font.letterSpacing: 8
            }
            Label {
                Layout.fillWidth: true
                visible: screenModel.channelState === "ready"
                text: screenModel.securityHint
                font: Theme.text.bodySmall
                color: Theme.color.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
