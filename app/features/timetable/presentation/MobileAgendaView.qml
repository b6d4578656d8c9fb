import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Timetable

// One weekday of the shown week for a narrow window: the day switcher with its chips, then in
// one area that scrolls down (and can be pulled to synchronise the week) the banners, the day's
// imported entries that fit no slot, the agenda and the late-periods row. A quick sideways swipe
// steps a day.
Item {
    id: agenda

    // The drawn week: its days, Monday, periods and time grid.
    required property TimetableWeekViewModel week
    property var classes
    property Component banners
    property Component lateRow
    // False for a week that is still loading: taps do nothing.
    property bool interactive: true

    signal emptySlotAction(int weekday, int period, var classes)
    signal lessonAction(var call, string className, int period, int day)

    readonly property alias agendaModel: dayModel

    MobileAgendaModel {
        id: dayModel
        theme: Theme
        week: agenda.week
        stripWidth: strip.width
    }

    // After the frame, the chosen chip glides into the middle of the strip.
    function revealSelectedChip() {
        Qt.callLater(() => {
            const chip = chips.itemAt(dayModel.selectedWeekday - 1)
            if (!chip)
                return
            const room = Math.max(0, strip.contentWidth - strip.width)
            const target = Math.max(0, Math.min(room, chipRow.x + chip.x + chip.width / 2 - strip.width / 2))
            stripGlide.stop()
            stripGlide.to = target
            stripGlide.start()
        })
    }

    Connections {
        target: dayModel
        function onSelectedWeekdayChanged() { agenda.revealSelectedChip() }
    }
    Component.onCompleted: revealSelectedChip()

    Row {
        id: switcher
        width: agenda.width
        height: 48

        ToolButton {
            objectName: "previousDay"
            width: 40
            height: switcher.height
            contentItem: AppIcon {
                glyph: dayModel.previousGlyph
                size: 24
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            ToolTip.visible: hovered
            ToolTip.text: dayModel.previousDayLabel
            Accessible.name: dayModel.previousDayLabel
            onClicked: dayModel.previousDay()
        }

        Flickable {
            id: strip
            objectName: "chipStrip"
            width: switcher.width - 80
            height: switcher.height
            contentWidth: Math.max(width, chipRow.width)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: chipRow.width > width
            clip: true

            NumberAnimation {
                id: stripGlide
                target: strip
                property: "contentX"
                duration: 300
                easing.type: Easing.InOutQuad
            }

            Row {
                id: chipRow
                x: Math.max(0, (strip.width - width) / 2)
                anchors.verticalCenter: parent.verticalCenter

                Repeater {
                    id: chips
                    model: dayModel.chips
                    Item {
                        id: chipSlot
                        required property var modelData
                        objectName: "chip " + modelData.weekday
                        width: Math.max(dayModel.chipSlot, dayModel.chipLabelWidth + 18 + dayModel.chipGap)
                        height: 36

                        Rectangle {
                            id: chip
                            x: dayModel.chipGap / 2
                            width: chipSlot.width - dayModel.chipGap
                            height: 32
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 8
                            color: chipSlot.modelData.selected ? Theme.color.surfaceContainerHigh
                                   : (chipSlot.modelData.tint !== undefined ? chipSlot.modelData.tint : "transparent")
                            border.width: chipSlot.modelData.outlineWidth
                            border.color: chipSlot.modelData.primaryOutline ? Theme.color.primary : Theme.color.outlineVariant

                            Text {
                                anchors.centerIn: parent
                                width: Math.max(dayModel.chipLabelWidth, implicitWidth)
                                horizontalAlignment: Text.AlignHCenter
                                text: chipSlot.modelData.label
                                font: Qt.font({ family: Theme.text.labelLarge.family,
                                                pixelSize: Theme.text.labelLarge.pixelSize, weight: Font.DemiBold })
                                color: chipSlot.modelData.labelColor !== undefined ? chipSlot.modelData.labelColor
                                                                                   : Theme.color.onSurface
                            }
                        }
                        MouseArea {
                            anchors.fill: chip
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            ToolTip.visible: containsMouse
                            ToolTip.delay: 600
                            ToolTip.text: chipSlot.modelData.tooltip
                            Accessible.role: Accessible.Button
                            Accessible.name: chipSlot.modelData.tooltip
                            onClicked: dayModel.selectDay(chipSlot.modelData.weekday)
                        }
                    }
                }
            }
        }

        ToolButton {
            objectName: "nextDay"
            width: 40
            height: switcher.height
            contentItem: AppIcon {
                glyph: dayModel.nextGlyph
                size: 24
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            ToolTip.visible: hovered
            ToolTip.text: dayModel.nextDayLabel
            Accessible.name: dayModel.nextDayLabel
            onClicked: dayModel.nextDay()
        }
    }

    PullRefreshFlickable {
        id: vertical
        objectName: "agendaScroll"
        y: switcher.height + 16
        width: agenda.width
        height: Math.max(0, agenda.height - y)
        contentWidth: width
        contentHeight: content.height
        refreshing: dayModel.refreshing
        refreshLabel: dayModel.refreshLabel
        onRefreshRequested: dayModel.refresh()

        Column {
            id: content
            width: vertical.width

            Loader {
                width: content.width
                active: agenda.banners !== null
                sourceComponent: agenda.banners
            }
            Item {
                width: content.width
                height: 16
            }
            UntisDayWrap {
                x: 16
                width: content.width - 32
                entries: dayModel.dayEntries
            }

            // The agenda: the time column beside the day, 16 around both.
            Item {
                id: agendaBlock
                objectName: "agendaBlock"
                width: content.width
                height: 32 + dayModel.bodyHeight

                Item {
                    id: timeColumn
                    x: 16
                    y: 16
                    width: 55
                    height: dayModel.bodyHeight

                    Repeater {
                        model: dayModel.timeCells
                        Column {
                            id: timeCell
                            required property string number
                            required property string times
                            required property real startY
                            required property real extent
                            y: startY
                            width: timeColumn.width
                            height: extent
                            spacing: 2
                            topPadding: Math.max(0, (height - implicitHeight) / 2)

                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: timeCell.number
                                font: Qt.font({ family: Theme.text.titleMedium.family,
                                                pixelSize: Theme.text.titleMedium.pixelSize, weight: Font.Bold })
                                color: Theme.color.onSurface
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: timeCell.times
                                wrapMode: Text.WordWrap
                                font: Qt.font({ family: Theme.text.labelSmall.family, pixelSize: 9 })
                                color: Theme.color.onSurfaceVariant
                            }
                        }
                    }
                }

                GridFocusScope {
                    id: scope
                    objectName: "agendaScope"
                    x: timeColumn.x + timeColumn.width
                    y: 16
                    width: Math.max(0, parent.width - x - 16)
                    height: dayModel.bodyHeight
                    geometry: dayModel.geometry
                    entryCell: dayModel.entryCell
                    // A key move brings its period into view.
                    onEnsureRowVisible: (row) => {
                        const y = dayModel.revealRowY(row, agendaBlock.y + scope.y, vertical.contentY, vertical.height)
                        if (y >= 0)
                            vertical.contentY = Math.max(0, Math.min(y, vertical.contentHeight - vertical.height))
                    }

                    Rectangle {
                        id: dayColumn
                        objectName: "agendaDay"
                        anchors.fill: parent
                        radius: 12
                        color: dayModel.dayBlocked ? dayModel.dayTint : "transparent"

                        Repeater {
                            model: dayModel.slots
                            EmptySlotCell {
                                required property real startY
                                required property real extent
                                weekday: dayModel.selectedWeekday
                                y: startY
                                width: dayColumn.width
                                height: extent
                                blocked: dayModel.dayBlocked
                                classes: agenda.classes
                                onEmptySlotAction: (weekday, period, classes) => {
                                    if (agenda.interactive)
                                        agenda.emptySlotAction(weekday, period, classes)
                                }
                            }
                        }

                        Text {
                            objectName: "agendaBlockLabel"
                            visible: dayModel.dayBlocked
                            x: 12
                            width: dayColumn.width - 24
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: dayModel.dayLabel
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Qt.font({ family: Theme.text.bodyMedium.family,
                                            pixelSize: dayModel.dayHoliday ? 28 : 20, weight: Font.Bold,
                                            letterSpacing: 6 })
                            color: dayModel.dayBlocked ? Qt.alpha(dayModel.dayAccent, 0.45) : "transparent"
                        }

                        // The lanes share the day column's own width, so overlapping tiles stay
                        // inside it beside a navigation rail too.
                        Repeater {
                            model: dayModel.tiles
                            LessonSlotCell {
                                required property real startShare
                                required property real share
                                required property real startY
                                required property real extent
                                objectName: "tile " + tileModel.title
                                day: dayModel.selectedWeekday
                                x: startShare * dayColumn.width
                                y: startY
                                width: share * dayColumn.width
                                height: extent
                                units: dayModel.units
                                date: dayModel.selectedDate
                                coverage: dayModel.coverage
                                onLessonAction: (call, className, period, day) => {
                                    if (agenda.interactive)
                                        agenda.lessonAction(call, className, period, day)
                                }
                            }
                        }

                        Loader {
                            active: dayModel.showNowLine
                            width: dayColumn.width
                            sourceComponent: NowTimeLine {
                                objectName: "nowLine"
                                width: dayColumn.width
                                firstMinute: dayModel.firstMinute
                                pixelsPerMinute: dayModel.pixelsPerMinute
                                drawnHeight: dayModel.bodyHeight
                            }
                        }
                    }
                }
            }

            Loader {
                width: content.width
                active: agenda.lateRow !== null
                sourceComponent: agenda.lateRow
            }
        }
    }

    // A quick sideways drag anywhere below the switcher steps a day; a mouse drag counts too.
    DragHandler {
        id: swipe
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchScreen | PointerDevice.Stylus
        property real lastVelocity: 0
        onCentroidChanged: if (active) lastVelocity = centroid.velocity.x
        onActiveChanged: {
            if (!active)
                dayModel.swipe(lastVelocity)
        }
    }
}
