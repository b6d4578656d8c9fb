import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Timetable

// The row that shows or hides the later periods: a chevron and its words, centred in a tap area
// rounded by 12.
Item {
    id: row

    property bool expanded: false
    signal toggle()

    implicitHeight: 36

    LateHoursToggleRowModel {
        id: rowModel
        expanded: row.expanded
    }

    Button {
        objectName: "lateHoursToggle"
        anchors.fill: parent
        flat: true
        padding: 0
        Accessible.name: rowModel.label
        background: Rectangle {
            radius: 12
            color: parent.hovered || parent.pressed ? Theme.color.hoverTint : "transparent"
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 4
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: rowModel.glyph
                    size: 18
                    color: Theme.color.primary
                }
                Label {
                    objectName: "lateHoursLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowModel.label
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.weight: Font.DemiBold
                    font.pixelSize: Theme.text.labelLarge.pixelSize
                    color: Theme.color.primary
                }
            }
        }
        onClicked: row.toggle()
    }
}
