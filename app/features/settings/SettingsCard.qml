import QtQuick
import Sorvantik.Theme

// One card of settings rows, the rows stacked and separated by thin dividers.
Rectangle {
    id: card

    default property alias rows: column.data

    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight
    radius: Theme.cardRadius
    color: Theme.color.surfaceContainerLow
    border.width: Theme.cardHairlineWidth
    border.color: Theme.color.cardHairline
    clip: true

    Column {
        id: column
        width: card.width
    }
}
