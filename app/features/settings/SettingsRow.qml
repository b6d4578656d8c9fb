import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets

// One row of a settings card: an optional glyph or status dot, the title with an optional subtitle, and the arrow of a
// row that opens something (or another trailing glyph); its info text shows as a tooltip. Tab reaches it, Enter or
// Space opens it.
ItemDelegate {
    id: row

    property string glyph
    property string arrowGlyph
    property string subtitle
    property string info
    property bool danger: false
    // A filled circle before the title in this colour (hidden from screen readers); none while transparent.
    property color dotColor: "transparent"
    property color trailingColor: Theme.color.onSurfaceVariant

    width: parent ? parent.width : 0
    height: subtitle !== "" ? 64 : 56
    activeFocusOnTab: true
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    Accessible.name: text

    contentItem: Item {
        InfoTooltip {
            anchors.fill: parent
            message: row.info

            Row {
                spacing: 12
                height: row.subtitle !== "" ? 48 : 40
                StatusDot {
                    objectName: "settingsRowDot"
                    visible: row.dotColor.a > 0
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 10
                    implicitHeight: 10
                    color: row.dotColor
                }
                AppIcon {
                    visible: row.glyph !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: row.glyph
                    color: row.danger ? Theme.color.error : Theme.color.onSurfaceVariant
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Label {
                        text: row.text
                        textFormat: Text.PlainText
                        font: Theme.text.bodyLarge
                        color: row.danger ? Theme.color.error : Theme.color.onSurface
                    }
                    Label {
                        visible: row.subtitle !== ""
                        text: row.subtitle
                        textFormat: Text.PlainText
                        font: Theme.text.bodyMedium
                        color: Theme.color.onSurfaceVariant
                    }
                }
            }
        }
        AppIcon {
            visible: row.arrowGlyph !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: row.arrowGlyph
            color: row.trailingColor
        }
    }
}
