import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// The add-students dialog's content: the input, the swap button and the live preview.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 12

    Label {
        Layout.fillWidth: true
        text: content.model.inputLabel
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
    }

    TextArea {
        id: input
        objectName: "addStudentsInput"
        Layout.fillWidth: true
        readonly property real lineHeight: fontMetrics.lineSpacing
        Layout.preferredHeight: Math.max(4, Math.min(10, lineCount)) * lineHeight + topPadding + bottomPadding
        Accessible.name: content.model.inputLabel
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        text: content.model.text
        onTextChanged: content.model.text = text
        Component.onCompleted: forceActiveFocus()
        FontMetrics {
            id: fontMetrics
            font: input.font
        }
        FieldHint {
            objectName: "addStudentsHint"
            text: content.model.inputHint
        }
    }

    Button {
        objectName: "addStudentsSwap"
        visible: content.model.showsSwap
        flat: true
        text: content.model.swapLabel
        onClicked: content.model.toggleSwap()
    }

    Label {
        objectName: "addStudentsPreviewHeading"
        visible: content.model.showsPreview
        Layout.fillWidth: true
        text: content.model.previewHeading
        font: Theme.text.titleSmall
        wrapMode: Text.Wrap
    }

    Rectangle {
        visible: content.model.showsPreview
        Layout.fillWidth: true
        implicitHeight: previewColumn.implicitHeight
        radius: 12
        color: "transparent"
        border.color: Theme.color.outlineVariant

        Column {
            id: previewColumn
            width: parent.width

            Repeater {
                model: content.model.previewRows

                delegate: Column {
                    id: previewRow
                    required property string name
                    required property bool duplicate
                    required property bool struck
                    required property string glyph
                    required property int index
                    width: previewColumn.width

                    Rectangle {
                        visible: previewRow.index > 0
                        width: parent.width
                        height: 1
                        color: Theme.color.outlineVariant
                    }
                    RowLayout {
                        width: parent.width
                        spacing: 8

                        AppIcon {
                            Layout.leftMargin: 12
                            glyph: previewRow.glyph
                            size: 18
                            color: previewRow.duplicate ? Theme.status.onWarningContainer : Theme.color.primary
                        }
                        Label {
                            objectName: "addStudentsPreviewName"
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            Layout.bottomMargin: 8
                            text: previewRow.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.strikeout: previewRow.struck
                            color: previewRow.struck ? Theme.color.onSurfaceVariant : Theme.color.onSurface
                        }
                        Label {
                            visible: previewRow.duplicate
                            Layout.rightMargin: 12
                            text: content.model.duplicateNote
                            font: Theme.text.bodySmall
                            color: Theme.color.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    Label {
        visible: content.model.showsIncomplete
        Layout.fillWidth: true
        text: content.model.incompleteHeading
        font: Theme.text.titleSmall
        color: Theme.color.error
        wrapMode: Text.Wrap
    }

    Rectangle {
        visible: content.model.showsIncomplete
        Layout.fillWidth: true
        implicitHeight: incompleteColumn.implicitHeight + 16
        radius: 8
        color: "transparent"
        border.color: Qt.alpha(Theme.color.error, 0.5)

        Column {
            id: incompleteColumn
            x: 12
            y: 8
            width: parent.width - 24
            Repeater {
                model: content.model.incompleteLines
                delegate: Label {
                    required property string modelData
                    width: incompleteColumn.width
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.text.bodySmall
                }
            }
        }
    }

    Switch {
        objectName: "addStudentsIncludeDuplicates"
        visible: content.model.showsDuplicateSwitch
        text: content.model.duplicateSwitchLabel
        checked: content.model.includeDuplicates
        onToggled: content.model.includeDuplicates = checked
    }
}
