import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils

// The checklist manager: one row per checklist with its visibility, rename and delete buttons,
// and the button that adds a new one.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 4

    Label {
        visible: content.model.empty
        Layout.fillWidth: true
        text: content.model.emptyText
        wrapMode: Text.Wrap
        color: Theme.color.onSurfaceVariant
    }

    Repeater {
        model: content.model.rows

        // Filled from the roles: a checklist shown or hidden updates its row, the row stays.
        delegate: RowLayout {
            id: checklistRow
            required property string checklistId
            required property string name
            required property bool hidden
            required property string visibilityGlyph
            required property string visibilityTooltip
            Layout.fillWidth: true
            spacing: 0

            Label {
                objectName: "checklistName"
                Layout.fillWidth: true
                text: checklistRow.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: checklistRow.hidden ? Theme.color.onSurfaceVariant : Theme.color.onSurface
            }
            ToolButton {
                objectName: "checklistVisibility"
                enabled: DialogScope.canAct
                contentItem: AppIcon { glyph: checklistRow.visibilityGlyph; size: 20 }
                Accessible.name: checklistRow.visibilityTooltip
                ToolTip.visible: hovered
                ToolTip.text: checklistRow.visibilityTooltip
                onClicked: content.model.toggleHidden(this, checklistRow.checklistId)
            }
            ToolButton {
                objectName: "checklistRename"
                contentItem: AppIcon { glyph: content.model.editGlyph; size: 20 }
                Accessible.name: content.model.renameTooltip
                ToolTip.visible: hovered
                ToolTip.text: content.model.renameTooltip
                onClicked: content.model.rename(content.dialog, checklistRow.checklistId)
            }
            ToolButton {
                objectName: "checklistDelete"
                enabled: DialogScope.canAct
                contentItem: AppIcon { glyph: content.model.deleteGlyph; size: 20; color: Theme.color.error }
                Accessible.name: content.model.deleteTooltip
                ToolTip.visible: hovered
                ToolTip.text: content.model.deleteTooltip
                onClicked: content.model.remove(this, checklistRow.checklistId)
            }
        }
    }

    Button {
        objectName: "checklistNew"
        Layout.topMargin: 8
        flat: true
        text: content.model.newLabel
        contentItem: Row {
            spacing: 8
            AppIcon { glyph: content.model.addGlyph; size: 18; color: Theme.color.primary; anchors.verticalCenter: parent.verticalCenter }
            Label { text: content.model.newLabel; color: Theme.color.primary; anchors.verticalCenter: parent.verticalCenter }
        }
        onClicked: content.model.addNew(content.dialog)
    }
}
