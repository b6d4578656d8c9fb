import QtQuick
import QtQuick.Controls
import Sorvantik.Keyboard
import Sorvantik.Settings
import Sorvantik.Theme

// "Open-Source-Lizenzen": every licence the app shows, Qt's last, under the app's version.
LeaveOnEscape {
    id: screen
    objectName: "licensePage"

    onLeave: exit.leave()

    LicensePageModel { id: licences }
    SettingsPageExit { id: exit }

    Page {
        anchors.fill: parent
        background: null

        header: ToolBar {
            background: null
            ToolButton {
                id: back
                objectName: "licenseBack"
                anchors.verticalCenter: parent.verticalCenter
                x: 4
                Accessible.name: licences.backLabel
                onClicked: exit.leave()
                contentItem: AppIcon {
                    glyph: licences.backGlyph
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Label {
                objectName: "licenseTitle"
                anchors.verticalCenter: parent.verticalCenter
                x: back.x + back.width + 8
                text: licences.title
                font: Theme.text.titleLarge
                color: Theme.color.onSurface
            }
        }

        ListView {
            id: list
            objectName: "licenseList"
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            clip: true
            spacing: 24
            model: licences
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            header: Label {
                objectName: "licenseVersion"
                width: list.width
                bottomPadding: 16
                text: licences.versionText
                textFormat: Text.PlainText
                font: Theme.text.bodyMedium
                color: Theme.color.onSurfaceVariant
            }
            delegate: Column {
                required property string packageName
                required property string licenseText
                width: list.width
                spacing: 8
                Label {
                    width: parent.width
                    text: packageName
                    textFormat: Text.PlainText
                    font: Theme.text.titleMedium
                    color: Theme.color.onSurface
                    wrapMode: Text.Wrap
                }
                Label {
                    width: parent.width
                    text: licenseText
                    textFormat: Text.PlainText
                    font: Theme.text.bodySmall
                    color: Theme.color.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
