import QtQuick
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Timetable

// The week as a grid: a time column and the five weekdays on one time axis, the banners above
// and the late-periods row below, all in one area that scrolls down and can be pulled to
// synchronise the week. The grid is one Tab stop, entered at today.
Item {
    id: grid

    // The drawn week: its days, Monday, periods and time grid.
    required property TimetableWeekViewModel week
    property var classes
    property Component banners
    property Component lateRow
    // The desktop scale the week view derives from its height.
    property real pixelsPerMinute: 1.8
    property real availableWidth

    signal emptySlotAction(int weekday, int period, var classes)
    signal lessonAction(var call, string className, int period, int day)

    readonly property alias gridModel: weekModel

    DesktopGridModel {
        id: weekModel
        theme: Theme
        week: grid.week
        drawScale: grid.pixelsPerMinute
        availableWidth: grid.availableWidth
    }

    PullRefreshFlickable {
        id: vertical
        objectName: "weekGridScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        refreshing: weekModel.refreshing
        refreshLabel: weekModel.refreshLabel
        onRefreshRequested: weekModel.refresh()

        Column {
            id: content
            objectName: "week-grid-content"
            width: vertical.width

            Loader {
                width: content.width
                active: grid.banners !== null
                sourceComponent: grid.banners
            }

            Flickable {
                id: sideways
                objectName: "weekGridRow"
                width: content.width
                height: scope.height
                contentWidth: weekModel.gridWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentWidth > width
                clip: true

                GridFocusScope {
                    id: scope
                    objectName: "weekGridScope"
                    width: weekModel.gridWidth
                    height: 65 + weekModel.entryRowHeight + weekModel.bodyHeight
                    geometry: weekModel.geometry
                    entryCell: weekModel.entryCell
                    // A key move brings its cell into view, down and sideways.
                    onEnsureRowVisible: (row) => {
                        const y = weekModel.revealRowY(row, sideways.y + 65 + weekModel.entryRowHeight,
                                                       vertical.contentY, vertical.height)
                        if (y >= 0)
                            vertical.contentY = Math.max(0, Math.min(y, vertical.contentHeight - vertical.height))
                    }
                    onEnsureColumnVisible: (col) => {
                        const x = weekModel.revealColumnX(col, sideways.contentX, sideways.width)
                        if (x >= 0)
                            sideways.contentX = Math.max(0, Math.min(x, sideways.contentWidth - sideways.width))
                    }

                    Item {
                        id: timeColumn
                        width: 60
                        height: scope.height

                        Repeater {
                            model: weekModel.timeCells
                            Column {
                                id: timeCell
                                required property string number
                                required property string times
                                required property real startY
                                required property real extent
                                y: 65 + weekModel.entryRowHeight + startY
                                width: timeColumn.width
                                height: extent
                                topPadding: Math.max(0, (height - implicitHeight) / 2)

                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    text: timeCell.number
                                    font: Qt.font({ family: Theme.text.titleMedium.family,
                                                    pixelSize: Theme.text.titleMedium.pixelSize,
                                                    weight: Font.Bold })
                                    color: Theme.color.onSurface
                                }
                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    text: timeCell.times
                                    font: Theme.text.labelSmall
                                    color: Theme.color.onSurfaceVariant
                                }
                            }
                        }
                    }

                    Repeater {
                        model: weekModel.dayColumns
                        DayColumn {}
                    }
                }
            }

            Loader {
                width: content.width
                active: grid.lateRow !== null
                sourceComponent: grid.lateRow
            }
        }
    }

    component DayColumn: Item {
        id: column

        required property int index
        required property int weekday
        required property string shortName
        required property string dateLabel
        // "YYYY-MM-DD".
        required property string date
        required property bool isToday
        required property bool showNowLine
        // UntisDayEntry values.
        required property var entries
        required property bool blocked
        required property bool holiday
        required property string label
        required property string shortLabel
        required property color tint
        required property color accent

        objectName: "dayColumn " + weekday
        x: 60 + index * width
        width: (weekModel.gridWidth - 60) / 5
        height: scope.height

        Rectangle {
            objectName: "dayFrame " + column.weekday
            x: 4
            width: column.width - 8
            height: column.height
            radius: 12
            color: column.blocked ? column.tint : "transparent"
            border.width: column.isToday ? 2 : 0
            border.color: Theme.color.primary
        }

        Column {
            x: 4
            width: column.width - 8
            height: 65
            topPadding: Math.max(0, (height - implicitHeight) / 2)

            Text {
                objectName: "dayHeader " + column.weekday
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: column.shortName + "\n" + column.dateLabel
                font: Qt.font({ family: Theme.text.bodyMedium.family, pixelSize: Theme.text.bodyMedium.pixelSize,
                                weight: Font.DemiBold })
                color: column.isToday ? Theme.color.primary : Theme.color.onSurfaceVariant
            }
            Text {
                objectName: "dayShortLabel " + column.weekday
                visible: column.blocked
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: column.shortLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Qt.font({ family: Theme.text.bodyMedium.family, pixelSize: 10, weight: Font.Bold })
                color: column.blocked ? Qt.alpha(column.accent, 0.7) : "transparent"
            }
        }

        UntisDayColumnCell {
            y: 65
            x: 4
            width: column.width - 8
            height: weekModel.entryRowHeight
            visible: weekModel.entryRowHeight > 0
            entries: column.entries
        }

        Item {
            id: body
            objectName: "dayBody " + column.weekday
            x: 4
            y: 65 + weekModel.entryRowHeight
            width: column.width - 8
            height: weekModel.bodyHeight

            Repeater {
                model: weekModel.slotsOf(column.index)
                EmptySlotCell {
                    required property real startY
                    required property real extent
                    weekday: column.weekday
                    y: startY
                    width: body.width
                    height: extent
                    blocked: column.blocked
                    classes: grid.classes
                    onEmptySlotAction: (weekday, period, classes) => grid.emptySlotAction(weekday, period, classes)
                }
            }

            // Written upwards across a blocked day; it lets every press through.
            Text {
                objectName: "blockLabel " + column.weekday
                visible: column.blocked
                anchors.centerIn: parent
                width: body.height
                rotation: -90
                horizontalAlignment: Text.AlignHCenter
                text: column.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Qt.font({ family: Theme.text.bodyMedium.family, pixelSize: column.holiday ? 28 : 18,
                                weight: Font.Bold, letterSpacing: 6 })
                color: column.blocked ? Qt.alpha(column.accent, 0.45) : "transparent"
            }

            Repeater {
                model: weekModel.tilesOf(column.index)
                LessonSlotCell {
                    required property real startShare
                    required property real share
                    required property real startY
                    required property real extent
                    objectName: "tile " + tileModel.title
                    day: column.weekday
                    x: startShare * body.width
                    y: startY
                    width: share * body.width
                    height: extent
                    units: weekModel.units
                    date: column.date
                    coverage: weekModel.coverage
                    onLessonAction: (call, className, period, day) => grid.lessonAction(call, className, period, day)
                }
            }

            Loader {
                active: column.showNowLine
                width: body.width
                sourceComponent: NowTimeLine {
                    objectName: "nowLine"
                    width: body.width
                    firstMinute: weekModel.firstMinute
                    pixelsPerMinute: weekModel.pixelsPerMinute
                    drawnHeight: weekModel.bodyHeight
                }
            }
        }
    }
}
