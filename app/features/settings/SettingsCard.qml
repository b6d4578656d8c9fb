import QtQuick
import Sorvantik.Theme

// One card of settings rows, stacked; its user gives it its width.
Rectangle {
    id: card

    default property alias rows: column.data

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
