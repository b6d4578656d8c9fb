import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme
import Sorvantik.Utils

// The school-year bounds editor: the year chooser, the dropped-bounds notice, the three date
// rows, the hint and "Grenzen speichern".
Column {
    id: content
    objectName: "schoolYearSettings"

    property DialogFrameModel dialog: null
    // A SchoolYearSettingsModel.
    property var model: null

    spacing: 12

    Row {
        spacing: 12
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: content.model.yearLabel
            textFormat: Text.PlainText
            font.family: Theme.text.bodyLarge.family
            font.pixelSize: Theme.text.bodyLarge.pixelSize
            font.weight: Font.Bold
            color: Theme.color.onSurface
        }
        ComboBox {
            objectName: "schoolYearChooser"
            width: 140
            model: content.model.years
            currentIndex: content.model.years.indexOf(content.model.label)
            onActivated: (index) => content.model.chooseYear(content.model.years[index])
        }
    }
    Item {
        width: content.width
        height: Math.max(boundsTitle.implicitHeight, untis.implicitHeight)
        Label {
            id: boundsTitle
            anchors.verticalCenter: parent.verticalCenter
            text: content.model.boundsCaption
            textFormat: Text.PlainText
            font.family: Theme.text.bodyLarge.family
            font.pixelSize: Theme.text.bodyLarge.pixelSize
            font.weight: Font.Bold
            color: Theme.color.onSurface
        }
        Button {
            id: untis
            objectName: "fromUntis"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: content.model.untisAvailable && !content.model.importing
            enabled: DialogScope.canAct
            contentItem: Row {
                spacing: 6
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: content.model.untisGlyph
                    font.family: "Material Icons"
                    font.pixelSize: 18
                    color: Theme.color.primary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: content.model.untisLabel
                    textFormat: Text.PlainText
                    font: Theme.text.labelLarge
                    color: Theme.color.primary
                }
            }
            onClicked: content.model.importFromUntis()
        }
        BusyIndicator {
            objectName: "untisImporting"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            visible: content.model.importing
            running: visible
        }
    }
    Label {
        objectName: "droppedBoundsNotice"
        visible: text !== ""
        width: content.width
        text: content.model.droppedNotice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
        color: Theme.color.error
    }
    Repeater {
        model: content.model.rows
        Item {
            id: dateRow
            required property string label
            required property string value
            required property int index
            width: content.width
            height: pick.implicitHeight
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: dateRow.label
                textFormat: Text.PlainText
                font: Theme.text.bodyLarge
                color: Theme.color.onSurface
            }
            Button {
                id: pick
                objectName: "dateRow" + dateRow.index
                anchors.right: parent.right
                enabled: DialogScope.canAct
                text: dateRow.value
                onClicked: content.model.pickDate(dateRow.index, pick)
            }
        }
    }
    Label {
        width: content.width
        text: content.model.hint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    Item {
        width: content.width
        height: save.implicitHeight
        Button {
            id: save
            objectName: "saveBounds"
            anchors.right: parent.right
            enabled: DialogScope.canAct
            text: content.model.saveLabel
            onClicked: content.model.save(save)
        }
    }
}
