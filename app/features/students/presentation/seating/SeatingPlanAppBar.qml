import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Seating

// The bar of the seating plan: "Sitzplan: " and the class over the chosen day (one button that
// opens the day picker), then the focus menu, the view toggle (phones), "Ansicht anpassen", the
// reset (edit mode) and the lock, each only where it applies.
ToolBar {
    id: bar
    objectName: "seatingPlanAppBar"

    property SeatingPlanScreenModel screen: null

    height: 56
    background: null

    component BarButton: ToolButton {
        id: button

        property string glyph
        property color glyphColor: Theme.color.onSurfaceVariant
        property string tooltip

        Layout.alignment: Qt.AlignVCenter
        Accessible.name: tooltip
        ToolTip.visible: hovered && tooltip !== ""
        ToolTip.text: tooltip
        contentItem: AppIcon {
            glyph: button.glyph
            size: 24
            color: button.glyphColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        BarButton {
            objectName: "seatingPlanBack"
            visible: bar.screen.canLeave
            glyph: bar.screen.backGlyph
            glyphColor: Theme.color.onSurface
            onClicked: bar.screen.leave()
        }

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 0

            Label {
                objectName: "seatingPlanTitle"
                width: parent.width
                text: bar.screen.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.text.titleMedium
                color: Theme.color.onSurface
            }
            AbstractButton {
                id: dateButton
                objectName: "seatingPlanDate"
                width: Math.min(parent.width, implicitWidth)
                implicitWidth: dateRow.implicitWidth
                implicitHeight: dateRow.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: bar.screen.dateButtonLabel
                onClicked: bar.screen.pickDate(dateButton)

                contentItem: Row {
                    id: dateRow
                    spacing: 4
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: bar.screen.calendarGlyph
                        size: 14
                        color: Theme.color.primary
                    }
                    Label {
                        objectName: "seatingPlanDateText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: bar.screen.dateText
                        textFormat: Text.PlainText
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        font.family: Theme.text.labelMedium.family
                        font.pixelSize: Theme.text.labelMedium.pixelSize
                        font.weight: Font.Bold
                        color: Theme.color.primary
                        Accessible.ignored: true
                    }
                }
            }
        }

        BarButton {
            id: focusButton
            objectName: "seatingPlanFocus"
            visible: bar.screen.showsFocusMenu
            glyph: bar.screen.focusGlyph
            glyphColor: bar.screen.focusActive ? Theme.color.primary : Theme.color.onSurfaceVariant
            tooltip: bar.screen.focusTooltip
            onClicked: focusMenu.open()

            Menu {
                id: focusMenu
                objectName: "seatingPlanFocusMenu"
                y: focusButton.height

                MenuItem {
                    objectName: "focusStandard"
                    height: 48
                    checkable: true
                    checked: bar.screen.standardFocusChecked
                    text: bar.screen.standardFocusLabel
                    onTriggered: {
                        bar.screen.chooseFocus("standard")
                        // A click toggles the tick by itself; the plan decides it.
                        checked = Qt.binding(() => bar.screen.standardFocusChecked)
                    }
                }
                MenuSeparator {}
                Instantiator {
                    model: bar.screen.focusRows
                    delegate: MenuItem {
                        id: entry
                        required property string checklistId
                        required property string label
                        required property bool ticked

                        objectName: "focusChecklist"
                        height: 48
                        checkable: true
                        checked: ticked
                        text: label
                        onTriggered: {
                            bar.screen.chooseFocus(checklistId)
                            checked = Qt.binding(() => entry.ticked)
                        }
                    }
                    onObjectAdded: (index, object) => focusMenu.insertItem(index + 2, object)
                    onObjectRemoved: (index, object) => focusMenu.removeItem(object)
                }
            }
        }

        BarButton {
            objectName: "seatingPlanViewToggle"
            visible: bar.screen.showsViewToggle
            glyph: bar.screen.viewToggleGlyph
            tooltip: bar.screen.viewToggleTooltip
            onClicked: bar.screen.toggleView()
        }

        BarButton {
            objectName: "seatingPlanViewOptions"
            glyph: bar.screen.viewOptionsGlyph
            tooltip: bar.screen.viewOptionsLabel
            onClicked: bar.screen.openViewOptions()
        }

        BarButton {
            objectName: "seatingPlanReset"
            visible: bar.screen.editMode
            glyph: bar.screen.resetGlyph
            tooltip: bar.screen.resetTooltip
            onClicked: bar.screen.resetPlan()
        }

        BarButton {
            objectName: "seatingPlanLock"
            glyph: bar.screen.lockGlyph
            glyphColor: bar.screen.editMode ? Theme.status.onWarningContainer : Theme.color.primary
            tooltip: bar.screen.lockTooltip
            onClicked: bar.screen.toggleEditMode()
        }
    }
}
