import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// The holiday calendar of one school year: the year chooser with the download button, the add
// button, and the list (loading, failure, empty state or the rows).
Column {
    id: content
    objectName: "holidayManager"

    property DialogFrameModel dialog: null
    // A HolidayManagerDialogContent.
    property var model: null

    spacing: 12

    component Caption: Label {
        textFormat: Text.PlainText
        font.family: Theme.text.bodyLarge.family
        font.pixelSize: Theme.text.bodyLarge.pixelSize
        font.weight: Font.Bold
        color: Theme.color.onSurface
    }
    component SmallChip: Rectangle {
        property alias text: chipLabel.text
        visible: text !== ""
        width: visible ? chipLabel.implicitWidth + 12 : 0
        height: chipLabel.implicitHeight + 4
        radius: 6
        color: Theme.color.secondaryContainer
        Label {
            id: chipLabel
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font: Theme.text.labelSmall
            color: Theme.color.onSecondaryContainer
        }
    }

    Item {
        width: content.width
        height: Math.max(yearChooser.implicitHeight, downloadButton.implicitHeight)
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Caption {
                anchors.verticalCenter: parent.verticalCenter
                text: content.model.yearCaption
            }
            ComboBox {
                id: yearChooser
                objectName: "holidayYearChooser"
                width: 140
                model: content.model.years
                currentIndex: content.model.years.indexOf(content.model.label)
                onActivated: (index) => content.model.chooseYear(content.model.years[index])
            }
        }
        ToolButton {
            id: downloadButton
            objectName: "holidayDownload"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            enabled: DialogScope.canAct
            ToolTip.visible: hovered
            ToolTip.text: content.model.downloadTooltip
            Accessible.name: content.model.downloadTooltip
            contentItem: AppIcon {
                glyph: content.model.syncGlyph
                size: 22
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.color.primary
            }
            onClicked: content.model.download(downloadButton)
        }
    }
    Item {
        width: content.width
        height: addButton.implicitHeight
        Caption {
            anchors.verticalCenter: parent.verticalCenter
            text: content.model.listCaption
        }
        Button {
            id: addButton
            objectName: "holidayAdd"
            anchors.right: parent.right
            flat: true
            enabled: DialogScope.canAct
            text: content.model.addLabel
            contentItem: Row {
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: content.model.addGlyph
                    size: 18
                    color: Theme.color.primary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: addButton.text
                    textFormat: Text.PlainText
                    font: Theme.text.labelLarge
                    color: Theme.color.primary
                }
            }
            onClicked: content.model.add(addButton)
        }
    }
    Rectangle {
        id: box
        width: content.width
        // The rows scroll inside at most 350; the empty state and the failure do not scroll, so the
        // box takes their whole height (the dialog scrolls if the window is too small for it).
        height: list.visible ? Math.min(350, Math.max(160, list.contentHeight + 2))
                             : Math.max(160, emptyState.visible ? emptyState.implicitHeight
                                             : failure.visible ? failure.implicitHeight : 0)
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Theme.color.outlineVariant
        clip: true

        // Made only while loading: its ring must not turn once the list is there.
        Loader {
            objectName: "holidayLoading"
            anchors.fill: parent
            active: content.model.state === HolidayManagerDialogContent.Loading
            sourceComponent: LoadingState {}
        }
        CustomErrorWidget {
            id: failure
            objectName: "holidayError"
            anchors.fill: parent
            visible: content.model.state === HolidayManagerDialogContent.Failed
            error: content.model.error
        }
        EmptyStateWidget {
            id: emptyState
            objectName: "holidayEmpty"
            anchors.fill: parent
            visible: content.model.state === HolidayManagerDialogContent.Empty
            title: content.model.emptyTitle
            message: content.model.emptyText
            icon: content.model.emptyGlyph
            actionLabel: content.model.emptyActionLabel
            actionIcon: content.model.emptyActionGlyph
            onAction: () => content.model.download(box)
        }
        ListView {
            id: list
            objectName: "holidayList"
            anchors.fill: parent
            anchors.margins: 1
            visible: content.model.state === HolidayManagerDialogContent.List
            model: content.model.rows
            boundsBehavior: Flickable.StopAtBounds
            delegate: Item {
                id: holiday
                required property int index
                required property string name
                required property string dateText
                required property bool hidden
                required property string iconGlyph
                required property string iconTone
                required property string typeChip
                required property string manualChip
                required property string action
                required property string actionGlyph
                required property string actionTooltip
                objectName: "holidayRow"
                width: list.width
                height: 60

                AppIcon {
                    id: rowIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: holiday.iconGlyph
                    size: 22
                    color: holiday.iconTone === "primary" ? Theme.color.primary
                           : holiday.iconTone === "status" ? Theme.color.tertiary
                           : Theme.color.onSurfaceVariant
                }
                Column {
                    anchors.left: rowIcon.right
                    anchors.leftMargin: 12
                    anchors.right: rowAction.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Row {
                        width: parent.width
                        spacing: 6
                        Label {
                            objectName: "holidayName"
                            width: Math.min(implicitWidth, parent.width - typeChip.width - manualChip.width - 12)
                            text: holiday.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Theme.text.bodyLarge.family
                            font.pixelSize: Theme.text.bodyLarge.pixelSize
                            font.weight: holiday.hidden ? Font.Normal : Font.Bold
                            font.strikeout: holiday.hidden
                            color: holiday.hidden ? Theme.color.onSurfaceVariant : Theme.color.onSurface
                        }
                        SmallChip {
                            id: typeChip
                            objectName: "holidayTypeChip"
                            anchors.verticalCenter: parent.verticalCenter
                            text: holiday.typeChip
                        }
                        SmallChip {
                            id: manualChip
                            objectName: "holidayManualChip"
                            anchors.verticalCenter: parent.verticalCenter
                            text: holiday.manualChip
                        }
                    }
                    Label {
                        objectName: "holidayDates"
                        text: holiday.dateText
                        textFormat: Text.PlainText
                        font: Theme.text.bodySmall
                        color: Theme.color.onSurfaceVariant
                    }
                }
                ToolButton {
                    id: rowAction
                    objectName: "holidayAction_" + holiday.action
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: DialogScope.canAct
                    ToolTip.visible: hovered
                    ToolTip.text: holiday.actionTooltip
                    Accessible.name: holiday.actionTooltip
                    contentItem: AppIcon {
                        glyph: holiday.actionGlyph
                        size: 20
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: holiday.action === "delete" ? Theme.color.error : Theme.color.onSurfaceVariant
                    }
                    onClicked: content.model.act(holiday.index, rowAction)
                }
            }
        }
    }
}
