import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// "Bewertungssysteme": the note, then the exam and the participation system of new classes.
Item {
    id: content
    objectName: "gradingPreferences"

    property DialogFrameModel dialog: null
    // A GradingPreferencesDialogContent.
    property var model: null

    implicitWidth: 400
    implicitHeight: content.model.phase === GradingPreferencesDialogContent.Ready ? body.implicitHeight
                    : content.model.phase === GradingPreferencesDialogContent.Failed ? failure.implicitHeight : 96

    LoadingState {
        anchors.fill: parent
        visible: content.model.phase === GradingPreferencesDialogContent.Loading
    }
    Label {
        id: failure
        objectName: "gradingPreferencesError"
        width: content.width
        visible: content.model.phase === GradingPreferencesDialogContent.Failed
        wrapMode: Text.WordWrap
        text: content.model.errorText
        textFormat: Text.PlainText
        color: Theme.color.error
    }
    Column {
        id: body
        width: content.width
        visible: content.model.phase === GradingPreferencesDialogContent.Ready
        spacing: 12

        Row {
            width: body.width
            spacing: 8
            Label {
                id: note
                width: body.width - infoIcon.width - 8
                wrapMode: Text.WordWrap
                text: content.model.note
                textFormat: Text.PlainText
                font: Theme.text.bodySmall
                color: Theme.color.onSurfaceVariant
            }
            AppIcon {
                id: infoIcon
                objectName: "gradingPreferencesInfo"
                glyph: content.model.infoGlyph
                size: 18
                color: Theme.color.onSurfaceVariant
                ToolTip.visible: infoTap.pressed
                ToolTip.text: content.model.noteTooltip
                TapHandler { id: infoTap; longPressThreshold: 0.4 }
            }
        }
        GradingSystemDropdown {
            objectName: "defaultExamSystem"
            width: body.width
            purpose: "exam"
            country: content.model.country
            value: content.model.examSystem
            label: content.model.examsTerm
            onChanged: (id) => content.model.chooseExamSystem(id)
        }
        Rectangle {
            width: body.width
            height: 1
            color: Theme.color.outlineVariant
        }
        GradingSystemDropdown {
            objectName: "defaultParticipationSystem"
            width: body.width
            purpose: "participation"
            country: content.model.country
            value: content.model.participationSystem
            label: content.model.participationLabel
            onChanged: (id) => content.model.chooseParticipationSystem(id)
        }
    }
}
