import QtQuick
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Seating

// One pupil's cell of the compact grid: the name between the badge rows, the desk figure at the
// top left, the day grade at the top right, the day's badges at the bottom. One button for
// assistive technology, labelled by `look.accessibleLabel`.
Item {
    id: cell

    property var look
    property bool dense: false
    property real topInset: 0
    property real bottomInset: 0
    signal tapped()

    readonly property real padding: dense ? 2 : 4

    opacity: look.opacity
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Accessible.role: Accessible.Button
    Accessible.name: look.accessibleLabel
    Accessible.onPressAction: cell.tapped()

    Rectangle {
        objectName: "seatCellFrame"
        anchors.fill: parent
        radius: 8
        color: cell.look.ticked ? Qt.alpha(Theme.color.primary, 0.2) : Theme.color.primaryContainer
        border.width: cell.look.ticked ? 2 : 1
        border.color: cell.look.ticked ? Theme.color.primary : Qt.alpha(Theme.color.primary, 0.3)
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    Item {
        id: inner
        anchors { fill: parent; margins: cell.padding }

        Rectangle {
            objectName: "seatCellMetric"
            visible: cell.look.showsMetric
            anchors { left: parent.left; top: parent.top }
            width: metricRow.implicitWidth + 8
            height: Math.max(0, cell.topInset - 2)
            radius: 4
            color: Qt.alpha(Theme.color.primary, 0.15)
            Row {
                id: metricRow
                anchors.centerIn: parent
                height: parent.height
                spacing: 4
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.look.metricGrade
                    textFormat: Text.PlainText
                    font.family: Theme.text.labelSmall.family
                    font.pixelSize: Theme.text.labelSmall.pixelSize
                    font.weight: Font.Bold
                    color: Theme.color.onPrimaryContainer
                    Accessible.ignored: true
                }
                InlineValueDivider {
                    visible: cell.look.metricSymbol !== ""
                    height: parent.height
                    color: Theme.color.onPrimaryContainer
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: cell.look.metricSymbol !== ""
                    text: cell.look.metricSymbol
                    textFormat: Text.PlainText
                    font.family: Theme.text.labelSmall.family
                    font.pixelSize: Theme.text.labelSmall.pixelSize
                    font.weight: Font.Bold
                    color: Theme.color.onPrimaryContainer
                    Accessible.ignored: true
                }
            }
        }

        Rectangle {
            objectName: "seatCellDayGrade"
            visible: cell.look.dayGrade !== ""
            anchors { right: parent.right; top: parent.top }
            width: dayGrade.implicitWidth + 8
            height: Math.max(0, cell.topInset - 2)
            radius: 4
            color: Theme.color.surfaceContainerLowest
            Text {
                id: dayGrade
                anchors.centerIn: parent
                text: cell.look.dayGrade
                textFormat: Text.PlainText
                font.family: Theme.text.labelSmall.family
                font.pixelSize: Theme.text.labelSmall.pixelSize
                font.weight: Font.Bold
                color: Theme.color.onSurface
                Accessible.ignored: true
            }
        }

        Text {
            objectName: "seatCellName"
            anchors {
                left: parent.left
                right: parent.right
                top: parent.top
                bottom: parent.bottom
                topMargin: cell.topInset
                bottomMargin: cell.bottomInset
            }
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: cell.look.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: cell.dense ? 1 : 2
            elide: Text.ElideRight
            font.family: Theme.text.labelMedium.family
            font.pixelSize: Theme.text.labelMedium.pixelSize
            font.weight: Font.DemiBold
            color: Theme.color.onPrimaryContainer
            Accessible.ignored: true
        }

        SeatDayBadges {
            id: badges
            objectName: "seatCellBadges"
            look: cell.look
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
            scale: Math.min(1, inner.width / Math.max(1, implicitWidth))
            transformOrigin: Item.Bottom
        }
    }

    TapHandler { onTapped: cell.tapped() }
}
