import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Timetable

// The move dialog's content: weekday, start period and length.
ColumnLayout {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 12

    Label {
        text: content.model.weekdayLabel
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    ComboBox {
        objectName: "moveWeekday"
        Layout.fillWidth: true
        model: content.model.weekdayOptions
        currentIndex: content.model.weekdayIndex
        Accessible.name: content.model.weekdayLabel
        onActivated: (index) => content.model.chooseWeekday(index)
    }
    Label {
        text: content.model.periodLabel
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    ComboBox {
        objectName: "movePeriod"
        Layout.fillWidth: true
        model: content.model.periodEntries
        currentIndex: content.model.periodIndex
        Accessible.name: content.model.periodLabel
        onActivated: (index) => content.model.choosePeriod(index)
    }
    LessonSpanField {
        objectName: "moveSpan"
        Layout.fillWidth: true
        field: content.model.spanField
    }
}
