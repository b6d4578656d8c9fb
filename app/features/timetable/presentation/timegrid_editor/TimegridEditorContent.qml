import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Timetable

// "Stundenraster": where the grid comes from, the rows with their breaks and findings, a new row
// in the day's rhythm and the day's summary.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 8

    RowLayout {
        objectName: "timegridOrigin"
        visible: content.model.originText !== ""
        Layout.fillWidth: true
        spacing: 8
        AppIcon {
            Layout.alignment: Qt.AlignTop
            glyph: content.model.originGlyph
            size: 18
            color: Theme.color.onSurfaceVariant
        }
        QuietText {
            objectName: "timegridOriginText"
            Layout.fillWidth: true
            text: content.model.originText
        }
    }

    Button {
        objectName: "timegridFetch"
        visible: content.model.fetchable
        flat: true
        enabled: !content.model.busy
        text: content.model.fetchLabel
        onClicked: content.model.fetch()
    }
    QuietText {
        objectName: "timegridFetchNote"
        visible: content.model.fetchable && content.model.note !== ""
        Layout.fillWidth: true
        text: content.model.note
    }

    Column {
        objectName: "timegridRows"
        Layout.fillWidth: true
        spacing: 4

        Repeater {
            model: content.model.rows

            Column {
                id: rowItem

                required property int index
                required property string number
                required property string startText
                required property string endText
                required property int revision
                required property bool startMissing
                required property bool endMissing
                required property string breakText
                required property string faultText

                width: parent.width
                spacing: 2

                RowLayout {
                    objectName: "timegridBreak"
                    visible: rowItem.breakText !== ""
                    x: 36
                    width: parent.width - 36
                    spacing: 8
                    Rectangle { Layout.fillWidth: true; height: 1; color: Theme.color.outlineVariant }
                    QuietText {
                        objectName: "timegridBreakText"
                        text: rowItem.breakText
                        wrapMode: Text.NoWrap
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Theme.color.outlineVariant }
                }

                RowLayout {
                    width: parent.width
                    spacing: 8

                    Label {
                        Layout.preferredWidth: 36
                        Layout.alignment: Qt.AlignTop
                        topPadding: 14
                        text: rowItem.number
                        font: Theme.text.bodyLarge
                        color: Theme.color.onSurfaceVariant
                    }
                    TimeField {
                        objectName: "timegridStart"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        placeholderText: content.model.startLabel
                        hint: content.model.startHint
                        error: rowItem.startMissing ? content.model.timeError : ""
                        text: { rowItem.revision; return rowItem.startText }
                        onTextEdited: content.model.setStartText(rowItem.index, text)
                    }
                    Label {
                        Layout.alignment: Qt.AlignTop
                        topPadding: 14
                        text: "–"
                        color: Theme.color.onSurfaceVariant
                    }
                    TimeField {
                        objectName: "timegridEnd"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        placeholderText: content.model.endLabel
                        hint: content.model.endHint
                        error: rowItem.endMissing ? content.model.timeError : ""
                        text: { rowItem.revision; return rowItem.endText }
                        onTextEdited: content.model.setEndText(rowItem.index, text)
                    }
                    ToolButton {
                        objectName: "timegridRemove"
                        Layout.alignment: Qt.AlignTop
                        text: content.model.removeGlyph
                        font.family: "Material Icons"
                        font.pixelSize: 22
                        Accessible.name: content.model.removeTooltip
                        ToolTip.visible: hovered
                        ToolTip.text: content.model.removeTooltip
                        ToolTip.delay: 500
                        onClicked: content.model.removeRow(rowItem.index)
                    }
                }

                Label {
                    objectName: "timegridFault"
                    visible: rowItem.faultText !== ""
                    x: 36
                    width: parent.width - 36
                    text: rowItem.faultText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.text.bodySmall
                    color: Theme.color.error
                }
            }
        }
    }

    RowLayout {
        objectName: "timegridBlocker"
        visible: content.model.blockerText !== ""
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 8
        AppIcon {
            glyph: content.model.infoGlyph
            size: 18
            color: Theme.color.onSurfaceVariant
        }
        QuietText {
            objectName: "timegridBlockerText"
            Layout.fillWidth: true
            text: content.model.blockerText
        }
    }

    Button {
        objectName: "timegridAddRow"
        flat: true
        enabled: content.model.canAddRow
        text: content.model.addRowLabel
        onClicked: content.model.addRow()
    }
    QuietText {
        objectName: "timegridAddBlocked"
        visible: content.model.addRowBlocked !== ""
        Layout.fillWidth: true
        text: content.model.addRowBlocked
    }
    QuietText {
        objectName: "timegridSummary"
        visible: content.model.summaryText !== ""
        Layout.fillWidth: true
        text: content.model.summaryText
    }
}
