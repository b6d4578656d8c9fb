import QtQuick
import QtQuick.Controls
import Sorvantik.Classes
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// The promotion dialog: the target year, a row per class with its new name and what the plan
// says about it, the options, the note and the dialog's error.
Column {
    id: content
    objectName: "promoteContent"

    property DialogFrameModel dialog: null
    // A PromoteClassesModel.
    property var model: null

    spacing: 12

    Label {
        objectName: "promoteTargetText"
        visible: content.model.yearChoices.length < 2
        text: content.model.targetText
        textFormat: Text.PlainText
        font: Theme.text.bodyLarge
        color: Theme.color.onSurface
    }
    Column {
        visible: content.model.yearChoices.length >= 2
        width: content.width
        spacing: 4
        Label {
            text: content.model.targetLabel
            textFormat: Text.PlainText
            font: Theme.text.labelMedium
            color: Theme.color.onSurfaceVariant
        }
        ComboBox {
            objectName: "promoteTargetChooser"
            width: parent.width
            model: content.model.yearChoices
            currentIndex: content.model.targetIndex
            onActivated: (index) => content.model.targetIndex = index
        }
    }

    SettingsGroup {
        width: content.width
        title: content.model.classesCaption
        Column {
            width: content.width
            spacing: 8
            Repeater {
                id: rows
                model: content.model.rows
                Row {
                    id: entry
                    required property int index
                    required property string name
                    required property string subject
                    required property bool selected
                    required property string newName
                    required property string note
                    required property bool noteIsError
                    objectName: "promoteRow" + index
                    width: content.width
                    spacing: 8
                    CheckBox {
                        objectName: "promoteRowCheck"
                        checked: entry.selected
                        onToggled: content.model.setRowSelected(entry.index, checked)
                    }
                    Column {
                        width: Math.max(60, (entry.width - 48) * 0.35)
                        anchors.verticalCenter: parent.verticalCenter
                        Label {
                            width: parent.width
                            text: entry.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.text.bodyLarge
                            color: Theme.color.onSurface
                        }
                        Label {
                            visible: entry.subject !== ""
                            width: parent.width
                            text: entry.subject
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.text.bodySmall
                            color: Theme.color.onSurfaceVariant
                        }
                    }
                    Column {
                        width: entry.width - x
                        TextField {
                            id: field
                            objectName: "promoteRowName"
                            width: parent.width
                            enabled: entry.selected
                            placeholderText: content.model.newNameHint
                            text: entry.newName
                            onTextEdited: content.model.setRowName(entry.index, text)
                            // Enter in the last field submits through the dialog.
                            onAccepted: {
                                const next = rows.itemAt(entry.index + 1)
                                if (next !== null)
                                    next.focusField()
                            }
                        }
                        Label {
                            objectName: "promoteRowNote"
                            visible: entry.selected && entry.note !== ""
                            width: parent.width
                            text: entry.note
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font: Theme.text.bodySmall
                            color: entry.noteIsError ? Theme.color.error : Theme.color.onSurfaceVariant
                        }
                    }
                    function focusField() { field.forceActiveFocus() }
                }
            }
        }
    }

    SettingsGroup {
        width: content.width
        title: content.model.takeAlongCaption
        SwitchDelegate {
            objectName: "promoteSeating"
            width: content.width
            text: content.model.seatingLabel
            checked: content.model.seating
            onToggled: content.model.seating = checked
            contentItem: Column {
                Label {
                    text: content.model.seatingLabel
                    textFormat: Text.PlainText
                    font: Theme.text.bodyLarge
                    color: Theme.color.onSurface
                }
                Label {
                    text: content.model.seatingHint
                    textFormat: Text.PlainText
                    font: Theme.text.bodySmall
                    color: Theme.color.onSurfaceVariant
                }
            }
        }
        SwitchDelegate {
            objectName: "promoteChecklists"
            width: content.width
            text: content.model.checklistsLabel
            checked: content.model.checklists
            onToggled: content.model.checklists = checked
            contentItem: Column {
                Label {
                    text: content.model.checklistsLabel
                    textFormat: Text.PlainText
                    font: Theme.text.bodyLarge
                    color: Theme.color.onSurface
                }
                Label {
                    text: content.model.checklistsHint
                    textFormat: Text.PlainText
                    font: Theme.text.bodySmall
                    color: Theme.color.onSurfaceVariant
                }
            }
        }
    }

    Label {
        width: content.width
        text: content.model.takeAlongNote
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    Label {
        objectName: "promoteError"
        visible: text !== ""
        width: content.width
        text: content.model.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
        color: Theme.color.error
    }
}
