import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Widgets

// The panel of an empty list or screen, with a call to action when the caller gives a label and
// a handler (`onAction`). `preset` takes a ready-made state such as EmptyStates.noStudentsAddElsewhere.
Item {
    id: panel

    property var preset: ({})
    property string title: preset.title ?? ""
    property string message: preset.message ?? ""
    property string icon: preset.icon ?? ""
    property string actionLabel: preset.actionLabel ?? ""
    property string actionIcon: preset.actionIcon ?? ""
    property var onAction: null

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64

    EmptyStateModel {
        id: model
        actionLabel: panel.actionLabel
        hasHandler: typeof panel.onAction === "function"
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, panel.width - 64)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 120
            implicitHeight: 120
            radius: 60
            color: Theme.color.surfaceContainerHigh
            AppIcon {
                anchors.centerIn: parent
                glyph: panel.icon
                size: 72
                color: Theme.color.primary
            }
        }
        Label {
            Layout.topMargin: 24
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: panel.title
            font: Theme.text.headlineSmall
            wrapMode: Text.Wrap
        }
        Label {
            Layout.topMargin: 12
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: panel.message
            font: Theme.text.bodyLarge
            color: Theme.color.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "emptyStateAction"
            Layout.topMargin: 32
            Layout.alignment: Qt.AlignHCenter
            visible: model.showsAction
            highlighted: true
            text: panel.actionLabel
            leftPadding: 24
            rightPadding: 24
            topPadding: 12
            bottomPadding: 12
            onClicked: panel.onAction()
        }
    }
}
