import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Classes
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// The add-or-edit dialog's fields: name, subject, (new class) school year, colour and the two
// grading systems. The values live in AddOrEditClassModel.
Column {
    id: form
    objectName: "classForm"

    property DialogFrameModel dialog: null
    // An AddOrEditClassModel.
    property var model: null

    // Editing a class puts the focus on no field: the name is rarely what changes.
    focus: !form.model.isNew
    spacing: 12

    TextField {
        id: nameField
        objectName: "classNameField"
        width: form.width
        placeholderText: form.model.nameHint
        text: form.model.name
        focus: form.model.isNew
        onTextEdited: form.model.name = text
        onAccepted: subjectField.forceActiveFocus()
    }
    Label {
        objectName: "classNameError"
        visible: form.model.nameError
        text: form.model.nameErrorText
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.error
    }
    TextField {
        id: subjectField
        objectName: "classSubjectField"
        width: form.width
        placeholderText: form.model.subjectHint
        text: form.model.subject
        onTextEdited: form.model.subject = text
    }
    Column {
        visible: form.model.isNew
        width: form.width
        spacing: 4
        Label {
            text: form.model.yearLabel
            textFormat: Text.PlainText
            font: Theme.text.labelMedium
            color: Theme.color.onSurfaceVariant
        }
        ComboBox {
            objectName: "classYearChooser"
            width: parent.width
            model: form.model.yearChoices
            currentIndex: form.model.yearChoices.indexOf(form.model.schoolYear)
            onActivated: (index) => form.model.schoolYear = form.model.yearChoices[index]
        }
        Label {
            objectName: "classYearHint"
            visible: text !== ""
            text: form.model.yearHint
            textFormat: Text.PlainText
            font: Theme.text.bodySmall
            color: Theme.color.onSurfaceVariant
        }
    }
    SettingsGroup {
        width: form.width
        title: form.model.colorsCaption
        ClassColorPicker {
            objectName: "classColorPicker"
            width: form.width
            selected: form.model.color
            takenHues: form.model.takenHues
            name: form.model.name
            subject: form.model.subject
            onChanged: (hue) => form.model.color = hue
        }
    }
    SettingsGroup {
        id: systems
        width: form.width
        title: form.model.systemsCaption
        Grid {
            width: form.width
            // Side by side only when both chosen names fit whole.
            columns: form.width >= Math.max(400, examChooser.implicitWidth + participationChooser.implicitWidth + 12) ? 2 : 1
            columnSpacing: 12
            rowSpacing: 12
            GradingSystemDropdown {
                id: examChooser
                objectName: "examSystemChooser"
                width: parent.columns === 2 ? (form.width - 12) / 2 : form.width
                purpose: "exam"
                country: form.model.country
                value: form.model.examSystem
                label: form.model.examLabel
                onChanged: (id) => form.model.examSystem = id
            }
            GradingSystemDropdown {
                id: participationChooser
                objectName: "participationSystemChooser"
                width: parent.columns === 2 ? (form.width - 12) / 2 : form.width
                purpose: "participation"
                country: form.model.country
                value: form.model.participationSystem
                onChanged: (id) => form.model.participationSystem = id
            }
        }
    }
}
