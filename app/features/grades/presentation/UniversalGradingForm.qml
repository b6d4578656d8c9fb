import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Grades
import Sorvantik.Theme

// The entry form every grading view shares: the day toggles, the grade input and the note. It
// writes nothing itself; its model reports each action to the owner. The arrow keys mean next
// and previous student in toggles and input (`navigation`), not in the note field.
Item {
    id: root
    objectName: "universalGradingForm"

    required property UniversalGradingFormModel form
    property string noteText
    // Called with the note's text after each edit.
    property var onNoteEdited: null
    readonly property alias navigation: navigation
    readonly property alias noteField: note

    implicitHeight: layout.implicitHeight

    // The owner may follow its layout here (a screen is wide or not as the window changes).
    property bool sideBySide: form.sideBySide
    readonly property bool twoColumns: sideBySide && form.togglesShown

    Column {
        id: layout
        width: root.width
        spacing: 24

        StudentNavigationShortcuts {
            id: navigation
            width: parent.width
            implicitHeight: entries.implicitHeight
            height: implicitHeight
            // Digits pick a grade wherever the focus sits in toggles and input (a dialog such as
            // the late minutes hands it back to its toggle); the note field keeps them as text.
            Keys.onPressed: event => {
                if (root.form.digitKey(event.key, event.modifiers))
                    event.accepted = true
            }

            GridLayout {
                id: entries
                width: parent.width
                columns: root.twoColumns ? 2 : 1
                columnSpacing: 24
                rowSpacing: 24

                // Two rows of equal cells: a grid's spanned cells would take the widths of their texts.
                ColumnLayout {
                    objectName: "dayToggles"
                    Layout.alignment: Qt.AlignTop
                    visible: root.form.togglesShown
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 12

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12

                        DayToggle {
                            objectName: "toggleUnexcused"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            enabled: root.form.enabled
                            text: root.form.unexcusedLabel
                            glyph: root.form.unexcusedGlyph
                            on: root.form.unexcusedOn
                            container: Theme.event.absentContainer
                            foreground: Theme.event.onAbsentContainer
                            onClicked: root.form.tapAbsence(false)
                        }
                        DayToggle {
                            objectName: "toggleExcused"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            enabled: root.form.enabled
                            text: root.form.excusedLabel
                            glyph: root.form.excusedGlyph
                            on: root.form.excusedOn
                            container: Theme.event.excusedContainer
                            foreground: Theme.event.onExcusedContainer
                            onClicked: root.form.tapAbsence(true)
                        }
                        DayToggle {
                            objectName: "toggleLate"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            enabled: root.form.enabled
                            text: root.form.lateLabel
                            glyph: root.form.lateGlyph
                            on: root.form.lateOn
                            container: Theme.event.lateContainer
                            foreground: Theme.event.onLateContainer
                            onClicked: root.form.tapLate()
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12

                        DayToggle {
                            objectName: "toggleHomework"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            enabled: root.form.enabled
                            text: root.form.homeworkLabel
                            glyph: root.form.homeworkGlyph
                            on: root.form.homeworkOn
                            container: Theme.event.homeworkContainer
                            foreground: Theme.event.onHomeworkContainer
                            onClicked: root.form.tapMarker(false)
                        }
                        DayToggle {
                            objectName: "toggleMaterial"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            enabled: root.form.enabled
                            text: root.form.materialLabel
                            glyph: root.form.materialGlyph
                            on: root.form.materialOn
                            container: Theme.event.materialContainer
                            foreground: Theme.event.onMaterialContainer
                            onClicked: root.form.tapMarker(true)
                        }
                    }
                }

                Loader {
                    id: inputLoader
                    objectName: "gradeInputLoader"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    // A new input per generation: it starts from the form's value again.
                    property int generation: root.form.inputGeneration
                    sourceComponent: inputComponent
                    onGenerationChanged: {
                        active = false
                        active = true
                    }
                }
            }
        }

        // Outside the navigation keys, so the arrow keys move the cursor here. Side by side it
        // stands in the input's column.
        InlineStudentNoteField {
            id: note
            x: root.twoColumns ? (parent.width + 24) / 2 : 0
            width: root.twoColumns ? (parent.width - 24) / 2 : parent.width
            enabled: root.form.enabled
            hint: root.form.noteHint
            glyph: root.form.noteGlyph
            text: root.noteText
            onEdited: text => {
                if (typeof root.onNoteEdited === "function")
                    root.onNoteEdited(text)
            }
        }
    }

    Component {
        id: inputComponent
        UniversalGradingInputWidget {
            form: root.form
        }
    }
}
