import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// The export dialog's content: the format chips with the format's sentence, then the period chips
// of the table or the column editor of the checklist.
Column {
    id: choice

    property DialogFrameModel dialog: null
    // An ExportDialogModel.
    property var model: null

    spacing: 0

    ChoiceChipRow {
        objectName: "export-format"
        width: choice.width
        caption: choice.model.formatCaption
        items: choice.model.formatChips
        selected: choice.model.format
        onSelect: (value) => choice.model.format = value
    }
    Label {
        objectName: "exportFormatSentence"
        width: choice.width
        topPadding: 4
        text: choice.model.formatSentence
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    Item {
        width: 1
        height: 16
    }
    ChoiceChipRow {
        objectName: "export-zeitraum"
        visible: choice.model.excel
        width: choice.width
        caption: choice.model.periodCaption
        items: choice.model.periodChips
        selected: choice.model.period
        onSelect: (value) => choice.model.period = value
    }

    // The column editor of the checklist.
    Column {
        objectName: "exportColumnEditor"
        visible: !choice.model.excel
        width: choice.width
        spacing: 0

        ChoiceChipRow {
            objectName: "export-vorlage"
            width: parent.width
            caption: choice.model.templateCaption
            items: {
                const entries = []
                const templates = choice.model.templates
                for (let i = 0; i < templates.length; ++i)
                    entries.push({ value: i, label: templates[i].label, tooltip: templates[i].tooltip })
                return entries
            }
            onSelect: (value) => choice.model.applyTemplate(value)
        }
        Label {
            width: parent.width
            topPadding: 16
            bottomPadding: 4
            text: choice.model.columnsCaption
            textFormat: Text.PlainText
            font: Theme.text.bodySmall
            color: Theme.color.onSurfaceVariant
        }
        Column {
            width: parent.width
            spacing: 8

            Repeater {
                model: choice.model.columns

                RowLayout {
                    id: line

                    required property int index
                    required property string text
                    required property int number

                    objectName: "exportColumn"
                    width: parent.width
                    spacing: 8

                    Rectangle {
                        implicitWidth: 24
                        implicitHeight: 24
                        radius: 12
                        color: Theme.color.surfaceContainerHighest
                        Label {
                            anchors.centerIn: parent
                            text: line.number
                            font: Theme.text.labelSmall
                            color: Theme.color.onSurfaceVariant
                        }
                    }
                    TextField {
                        objectName: "exportColumnField"
                        Layout.fillWidth: true
                        text: line.text
                        placeholderText: choice.model.columnHint
                        onTextEdited: choice.model.columns.setText(line.index, text)
                    }
                    ToolButton {
                        objectName: "exportColumnRemove"
                        implicitWidth: 36
                        implicitHeight: 36
                        padding: 0
                        Accessible.name: choice.model.removeColumnLabel
                        ToolTip.visible: hovered
                        ToolTip.text: choice.model.removeColumnLabel
                        ToolTip.delay: 400
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        contentItem: AppIcon {
                            glyph: choice.model.removeColumnGlyph
                            size: 20
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: Theme.color.error
                        }
                        onClicked: choice.model.columns.remove(line.index)
                    }
                }
            }
        }
        Button {
            objectName: "exportColumnAdd"
            flat: true
            topInset: 8
            text: choice.model.addColumnLabel
            icon.source: ""
            contentItem: Row {
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: choice.model.addColumnGlyph
                    size: 18
                    color: Theme.color.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: choice.model.addColumnLabel
                    textFormat: Text.PlainText
                    font: Theme.text.labelLarge
                    color: Theme.color.primary
                }
            }
            onClicked: choice.model.columns.add()
        }
    }
}
