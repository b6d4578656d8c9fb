import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Utils

// The app's date picker: a month grid with weeks from Monday between two month buttons, the
// chosen day or span above it, "Abbrechen" and "OK" below. Every rule lives in the model.
Dialog {
    id: dialog

    required property DatePickerModel picker

    modal: true
    anchors.centerIn: parent
    title: picker.title
    closePolicy: Popup.CloseOnEscape
    focus: true

    onRejected: picker.cancel()
    onAccepted: picker.confirm()

    contentItem: ColumnLayout {
        spacing: 8

        Label {
            objectName: "selectionText"
            text: dialog.picker.selectionText
            font: Theme.text.titleMedium
        }

        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "previousMonth"
                text: "\u2039"
                enabled: dialog.picker.canGoBack
                Accessible.name: dialog.picker.previousMonthText
                onClicked: dialog.picker.showPreviousMonth()
            }
            Label {
                objectName: "monthTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: dialog.picker.monthTitle
                font: Theme.text.titleSmall
            }
            ToolButton {
                objectName: "nextMonth"
                text: "\u203A"
                enabled: dialog.picker.canGoForward
                Accessible.name: dialog.picker.nextMonthText
                onClicked: dialog.picker.showNextMonth()
            }
        }

        DayOfWeekRow {
            Layout.fillWidth: true
            locale: grid.locale
            delegate: Label {
                required property string shortName
                text: shortName
                horizontalAlignment: Text.AlignHCenter
                color: Theme.color.onSurfaceVariant
                font: Theme.text.bodySmall
            }
        }

        MonthGrid {
            id: grid
            objectName: "monthGrid"
            Layout.fillWidth: true
            locale: Qt.locale(dialog.picker.localeName)
            month: dialog.picker.shownMonthIndex
            year: dialog.picker.shownYear

            delegate: Rectangle {
                id: cell
                required property var model
                readonly property var dayInfo: dialog.picker.dayState(model.date, dialog.picker.revision)

                objectName: "day-" + model.year + "-" + (model.month + 1) + "-" + model.day
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                opacity: dayInfo.inMonth ? 1 : 0
                color: dayInfo.selected ? Theme.color.primary
                       : dayInfo.inRange ? Theme.color.primaryContainer : "transparent"
                border.width: model.today && !dayInfo.selected ? 1 : 0
                border.color: Theme.color.primary

                Text {
                    anchors.centerIn: parent
                    text: cell.model.day
                    font: Theme.text.bodyMedium
                    color: cell.dayInfo.selected ? Theme.color.onPrimary
                           : cell.dayInfo.selectable ? Theme.color.onSurface : Qt.alpha(Theme.color.onSurface, 0.38)
                }

                TapHandler {
                    enabled: cell.dayInfo.inMonth && cell.dayInfo.selectable
                    onTapped: dialog.picker.pick(cell.model.date)
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cancelButton"
            text: dialog.picker.cancelText
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "confirmButton"
            text: dialog.picker.confirmText
            highlighted: true
            enabled: dialog.picker.canConfirm
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
