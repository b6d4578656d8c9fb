import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils

// The transfer dialog's content: the source class, its pupils to tick, and copy or move.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 12

    ComboBox {
        objectName: "transferSource"
        Layout.fillWidth: true
        model: content.model.sourceEntries
        currentIndex: content.model.sourceIndex
        displayText: currentIndex >= 0 ? currentText : content.model.sourceLabel
        Accessible.name: content.model.sourceLabel
        onActivated: (index) => content.model.chooseSource(index)
        delegate: ItemDelegate {
            required property string modelData
            required property int index
            width: ListView.view ? ListView.view.width : implicitWidth
            contentItem: Label {
                text: parent.modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }
        contentItem: Label {
            leftPadding: 12
            verticalAlignment: Text.AlignVCenter
            text: parent.displayText
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
    }

    RowLayout {
        visible: content.model.hasSource
        Layout.fillWidth: true
        Label {
            objectName: "transferHeader"
            Layout.fillWidth: true
            text: content.model.studentsHeader
            font: Theme.text.titleSmall
        }
        Button {
            objectName: "transferSelectAll"
            flat: true
            text: content.model.selectAllLabel
            onClicked: content.model.toggleAll()
        }
    }

    ListView {
        objectName: "transferStudents"
        visible: content.model.hasSource
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(200, contentHeight)
        clip: true
        model: content.model.rows
        boundsBehavior: Flickable.StopAtBounds
        // Filled from the roles: a tick changes its row, the row stays.
        delegate: CheckDelegate {
            id: pupilRow
            required property string studentId
            required property string name
            required property bool selected
            objectName: "transferStudent"
            width: ListView.view.width
            checked: selected
            onToggled: content.model.setSelected(studentId, checked)
            contentItem: Label {
                rightPadding: 40
                text: pupilRow.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Label {
        visible: content.model.hasSource
        text: content.model.modeLabel
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    ComboBox {
        objectName: "transferMode"
        visible: content.model.hasSource
        Layout.fillWidth: true
        model: content.model.modeOptions
        currentIndex: content.model.move ? 1 : 0
        onActivated: (index) => content.model.move = index === 1
    }
    Label {
        objectName: "transferMoveNote"
        visible: content.model.hasSource && content.model.move
        Layout.fillWidth: true
        text: content.model.moveNote
        wrapMode: Text.Wrap
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
}
