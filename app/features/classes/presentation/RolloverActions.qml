import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// "Später" and "Übernehmen" when last year's classes can be taken over, else "Verstanden".
DialogActionsRow {
    id: row

    actions: row.model.canPromote ? [later, promote] : [understood]

    Button {
        id: later
        objectName: "rolloverLater"
        visible: row.model.canPromote
        flat: true
        text: row.model.laterLabel
        onClicked: row.dialog.close("later")
    }
    Button {
        id: promote
        objectName: "rolloverPromote"
        visible: row.model.canPromote
        highlighted: true
        text: row.model.promoteLabel
        contentItem: Row {
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: row.model.promoteGlyph
                size: 18
                color: Theme.color.onPrimary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: promote.text
                textFormat: Text.PlainText
                font: promote.font
                color: Theme.color.onPrimary
            }
        }
        onClicked: row.dialog.close("promote")
    }
    Button {
        id: understood
        objectName: "rolloverUnderstood"
        visible: !row.model.canPromote
        highlighted: true
        text: row.model.understoodLabel
        onClicked: row.dialog.close("understood")
    }
}
