import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Timetable

// The lesson's length as chips: 1 to 4 and "mehr", the longer lengths in a second row while one
// of them is chosen, the chosen length with its times, and why a longer one does not fit.
Item {
    id: root

    property LessonSpanFieldModel field: null

    implicitWidth: 320
    implicitHeight: field.state === LessonSpanFieldModel.Ready ? chooser.implicitHeight
                    : field.state === LessonSpanFieldModel.Failed ? failure.implicitHeight : 48

    BusyIndicator {
        objectName: "lessonSpanLoading"
        anchors.centerIn: parent
        visible: root.field.state === LessonSpanFieldModel.Loading
        running: visible
        width: 20
        height: 20
    }

    Label {
        id: failure
        objectName: "lessonSpanFailure"
        visible: root.field.state === LessonSpanFieldModel.Failed
        width: root.width
        text: root.field.errorText
        wrapMode: Text.Wrap
        font: Theme.text.bodySmall
        color: Theme.color.error
    }

    Column {
        id: chooser
        visible: root.field.state === LessonSpanFieldModel.Ready
        width: root.width
        spacing: 8

        ChoiceChipRow {
            objectName: "lesson-span-segments"
            width: chooser.width
            caption: root.field.caption
            minChipWidth: 24
            items: root.field.segments
            selected: root.field.selectedSegment
            onSelect: (value) => root.field.chooseSegment(value)
        }
        ChoiceChipRow {
            objectName: "lesson-span-beyond"
            visible: root.field.showBeyond
            width: chooser.width
            minChipWidth: 24
            items: root.field.beyond
            selected: root.field.selectedBeyond
            onSelect: (value) => root.field.chooseBeyond(value)
        }
        Label {
            objectName: "lesson-span-folge"
            visible: root.field.followLine !== ""
            width: chooser.width
            text: root.field.followLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.text.bodyMedium
            color: Theme.color.onSurface
        }
        Label {
            objectName: "lesson-span-grund"
            visible: root.field.reason !== ""
            width: chooser.width
            text: root.field.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.text.bodySmall
            color: Theme.color.onSurfaceVariant
        }
    }
}
