import QtQuick
import QtQuick.Controls
import Sorvantik.Classes
import Sorvantik.Theme
import Sorvantik.Utils

// The mapping dialog: per WebUntis course its label and a chooser of its target, then the
// dialog's error text.
Column {
    id: content
    objectName: "classImportMapping"

    property DialogFrameModel dialog: null
    // A ClassImportMappingModel.
    property var model: null

    spacing: 8

    function toneColor(tone) {
        return tone === "primary" ? Theme.color.primary : tone === "error" ? Theme.color.error : Theme.color.onSurface
    }

    Repeater {
        model: content.model.rows
        Row {
            id: course
            required property int index
            required property string label
            required property int choice
            width: content.width
            spacing: 8
            Label {
                id: courseLabel
                objectName: "classImportCourse"
                anchors.verticalCenter: parent.verticalCenter
                // What the course needs, at most two fifths: the chooser gets the rest, so
                // "+ Als neue Klasse anlegen" is not cut while the course leaves room.
                width: Math.min(Math.ceil(implicitWidth), (course.width - course.spacing) * 2 / 5)
                HoverHandler { id: courseHover }
                ToolTip.visible: courseHover.hovered && truncated
                ToolTip.text: text
                text: course.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.text.bodyMedium.family
                font.pixelSize: Theme.text.bodyMedium.pixelSize
                font.weight: Font.Bold
                color: Theme.color.onSurface
            }
            ComboBox {
                id: chooser
                objectName: "classImportChooser"
                width: course.width - course.spacing - courseLabel.width
                model: content.model.choices
                textRole: "label"
                currentIndex: course.choice
                enabled: DialogScope.canAct
                onActivated: (index) => content.model.choose(course.index, index)
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: ListView.view ? ListView.view.width : implicitWidth
                    highlighted: chooser.highlightedIndex === index
                    contentItem: Label {
                        text: modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.weight: modelData.tone === "primary" ? Font.Bold : Font.Normal
                        color: content.toneColor(modelData.tone)
                    }
                }
                contentItem: Label {
                    leftPadding: 12
                    verticalAlignment: Text.AlignVCenter
                    text: chooser.displayText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.weight: content.model.choices[course.choice].tone === "primary" ? Font.Bold : Font.Normal
                    color: content.toneColor(content.model.choices[course.choice].tone)
                }
            }
        }
    }
    Label {
        objectName: "classImportError"
        visible: text !== ""
        width: content.width
        text: content.model.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.text.bodyMedium
        color: Theme.color.error
    }
}
