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

        delegate: RowLayout {
            id: checklistRow
            required property var modelData
            Layout.fillWidth: true
            spacing: 0

            Label {
                objectName: "checklistName"
                Layout.fillWidth: true
                text: checklistRow.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: checklistRow.modelData.hidden ? Theme.color.onSurfaceVariant : Theme.color.onSurface
            }
            ToolButton {
                objectName: "checklistVisibility"
                enabled: DialogScope.canAct
                contentItem: AppIcon { glyph: checklistRow.modelData.visibilityGlyph; size: 20 }
                Accessible.name: checklistRow.modelData.visibilityTooltip
                ToolTip.visible: hovered
                ToolTip.text: checklistRow.modelData.visibilityTooltip
                onClicked: content.model.toggleHidden(this, checklistRow.modelData.id)
            }
            ToolButton {
                objectName: "checklistRename"
                contentItem: AppIcon { glyph: content.model.editGlyph; size: 20 }
                Accessible.name: content.model.renameTooltip
                ToolTip.visible: hovered
                ToolTip.text: content.model.renameTooltip
                onClicked: content.model.rename(content.dialog, checklistRow.modelData.id)
            }
            ToolButton {
                objectName: "checklistDelete"
                enabled: DialogScope.canAct
                contentItem: AppIcon { glyph: content.model.deleteGlyph; size: 20; color: Theme.color.error }
                Accessible.name: content.model.deleteTooltip
                ToolTip.visible: hovered
                ToolTip.text: content.model.deleteTooltip
                onClicked: content.model.remove(this, checklistRow.modelData.id)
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
