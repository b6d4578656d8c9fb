import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets

// One row of a settings card: an optional glyph, the title with an optional subtitle, and the arrow of a row that opens
// something; its info text shows as a tooltip. Tab reaches it, Enter or Space opens it.
ItemDelegate {
    id: row

    property string glyph
    property string arrowGlyph
    property string subtitle
    property string info
    property bool danger: false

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
            color: Theme.color.onSurfaceVariant
        }
    }
}
