import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// A titled group of settings rows: an optional divider, the title, then the rows 12 apart.
Column {
    id: group

    property string title
    property bool divider: false
    default property alias rows: body.data

    spacing: 12

    Column {
        width: group.width

        Item {
            objectName: "settingsGroupDivider"
            visible: group.divider
            width: parent.width
            height: 32

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: Theme.color.outlineVariant
            }
        }
        Label {
            objectName: "settingsGroupTitle"
            text: group.title
            font: Qt.font({ family: Theme.text.labelSmall.family, pixelSize: Theme.text.labelSmall.pixelSize,
                            weight: Theme.text.labelSmall.weight, letterSpacing: 0.8 })
            color: Theme.color.onSurfaceVariant
        }
    }
    Column {
        id: body
        objectName: "settingsGroupRows"
        spacing: 12
    }
}
