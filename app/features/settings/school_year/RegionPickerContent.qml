import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme
import Sorvantik.Utils

// The region picker: the countries' drop-down over the regions of the country it shows; the
// stored region carries the check mark while its country is shown.
Column {
    id: content
    objectName: "regionPicker"

    property DialogFrameModel dialog: null
    // A RegionPickerModel.
    property var model: null

    spacing: 8

    ComboBox {
        objectName: "countryChoice"
        width: content.width
        model: content.model.countryNames
        currentIndex: content.model.countryIndex
        Accessible.name: content.model.countryLabel
        onActivated: index => content.model.chooseCountry(index)
    }
    Repeater {
        model: content.model.regions
        ItemDelegate {
            id: regionRow
            required property string code
            required property string name
            required property bool ticked
            required property int index
            objectName: "regionRow_" + code
            width: content.width
            height: 48
            // Rows of a list take no tab stop by themselves.
            activeFocusOnTab: true
            Accessible.name: name
            contentItem: Item {
                Label {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: regionRow.name
                    textFormat: Text.PlainText
                    font: Theme.text.bodyLarge
                    color: Theme.color.onSurface
                }
                AppIcon {
                    objectName: "regionCheck_" + regionRow.code
                    visible: regionRow.ticked
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: content.model.checkGlyph
                    color: Theme.color.primary
                }
            }
            Keys.onReturnPressed: regionRow.clicked()
            Keys.onEnterPressed: regionRow.clicked()
            onClicked: content.model.chooseRegion(regionRow.index, content, content.dialog)
        }
    }
}
