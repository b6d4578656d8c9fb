import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Widgets

// Stands in for content that failed to load: the error described in German, and a retry when
// the caller offers one.
Item {
    id: panel

    // A text, or a ShownError from the caller's view-model.
    property var error
    property bool retryable: false
    signal retry()

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    CustomErrorModel {
        id: model
        error: panel.error
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, panel.width - 48)
        spacing: 0

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: model.icon
            size: 64
            color: Theme.color.error
        }
        Label {
            Layout.topMargin: 16
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: model.title
            font: Theme.text.titleLarge
            color: Theme.color.error
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "errorDescription"
            Layout.topMargin: 8
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: model.description
            font: Theme.text.bodyMedium
            color: Theme.color.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "retryButton"
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignHCenter
            visible: panel.retryable
            text: model.retryText
            onClicked: panel.retry()
        }
    }
}
