import QtQuick
import QtQuick.Controls
import Sorvantik.Keyboard
import Sorvantik.Settings
import Sorvantik.Theme

// "Konto": the account rows on a page of their own. Escape leaves it when there is a page to
// go back to.
LeaveOnEscape {
    id: screen
    objectName: "accountScreen"

    onLeave: exit.leave()

    AccountScreenModel { id: texts }
    SettingsPageExit { id: exit }

    Page {
        anchors.fill: parent
        background: null

        header: ToolBar {
            background: null
            ToolButton {
                id: back
                objectName: "accountBack"
                anchors.verticalCenter: parent.verticalCenter
                x: 4
                Accessible.name: texts.backLabel
                onClicked: exit.leave()
                contentItem: AppIcon {
                    glyph: texts.backGlyph
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Label {
                objectName: "accountTitle"
                anchors.verticalCenter: parent.verticalCenter
                x: back.x + back.width + 8
                text: texts.title
                font: Theme.text.titleLarge
                color: Theme.color.onSurface
            }
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: card.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            SettingsCard {
                id: card
                x: (scroller.width - width) / 2
                y: 16
                width: Math.min(scroller.width - 48, 720)
                AccountRows {}
            }
        }
    }
}
