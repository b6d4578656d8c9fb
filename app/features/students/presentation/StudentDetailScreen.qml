import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Keyboard
import Sorvantik.Students
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets

// A pupil's detail page: the statistic cards, the participation chart and the history, at most
// 1000 wide; the half-year choice sits in the bar, on mobile widths above the cards. The floating
// button grades this pupil alone. Escape leaves it.
LeaveOnEscape {
    id: detailPage
    objectName: "studentDetailScreen"

    readonly property alias model: detail
    readonly property bool mobile: detailPage.ResponsiveHelper.isMobile

    onLeave: detail.leave()

    StudentDetailScreenModel {
        id: detail
        objectName: "studentDetailScreenModel"
    }

    Page {
        anchors.fill: parent
        background: null

        header: ToolBar {
            background: null
            height: 56

            Row {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 4

                ToolButton {
                    id: back
                    objectName: "studentDetailBack"
                    visible: detail.canLeave
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: AppIcon { glyph: detail.backGlyph; size: 24 }
                    onClicked: detail.leave()
                }
                ResponsiveSemesterAppBarTitle {
                    objectName: "studentDetailTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x
                    title: detail.title
                }
            }
        }

        WorkSurfaceBody {
            anchors.fill: parent

            LoadingState {
                objectName: "studentDetailLoading"
                anchors.fill: parent
                visible: detail.state === StudentDetailScreenModel.Loading
            }

            CustomErrorWidget {
                objectName: "studentDetailError"
                anchors.fill: parent
                visible: detail.state === StudentDetailScreenModel.Failed
                error: detail.errorText
                retryable: true
                onRetry: detail.retry()
            }

            ListView {
                id: list
                objectName: "studentDetailContent"
                anchors.fill: parent
                visible: detail.state === StudentDetailScreenModel.Ready
                // The page can always be pulled, also when it fits.
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                readonly property real columnWidth: Math.min(1000, width)
                readonly property real columnX: (width - columnWidth) / 2

                model: detail.state === StudentDetailScreenModel.Ready
                       && detail.historyState === StudentDetailScreenModel.List ? detail.days : null

                header: Column {
                    x: list.columnX + 16
                    width: list.columnWidth - 32
                    topPadding: 16
                    spacing: 16

                    SemesterChoiceChips {
                        objectName: "studentDetailSemesterChips"
                        visible: detailPage.mobile
                        width: parent.width
                    }

                    CustomErrorWidget {
                        objectName: "studentStatsError"
                        visible: detail.statsFailed
                        width: parent.width
                        height: implicitHeight
                        error: detail.statsErrorText
                        retryable: true
                        onRetry: detail.retryStats()
                    }

                    StudentSummaryCards {
                        objectName: "studentSummaryCards"
                        visible: !detail.statsFailed
                        width: parent.width
                        screen: detail
                        mobile: detailPage.mobile
                    }

                    Label {
                        visible: !detail.statsFailed
                        text: detail.chartHeading
                        font: Theme.text.titleMedium
                        color: Theme.color.onSurface
                    }

                    Rectangle {
                        objectName: "studentChartEmpty"
                        visible: !detail.statsFailed && !detail.hasChartPoints
                        width: parent.width
                        height: 200
                        radius: 12
                        color: Theme.color.surfaceContainerHighest
                        Label {
                            anchors.centerIn: parent
                            width: parent.width - 32
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: detail.chartEmptyText
                            color: Theme.color.onSurfaceVariant
                        }
                    }

                    Item {
                        visible: !detail.statsFailed && detail.hasChartPoints
                        width: parent.width
                        height: 250

                        SoftShadow {
                            x: -blur
                            y: 2 - blur
                            width: parent.width + 2 * blur
                            height: parent.height + 2 * blur
                            radius: 16
                            blur: 8
                            color: Theme.color.shadow
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 16
                            color: Theme.color.surface
                        }
                        StudentGradeChart {
                            objectName: "studentGradeChart"
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.topMargin: 24
                            anchors.rightMargin: 24
                            anchors.bottomMargin: 12
                            chart: detail.chart
                            lineColor: Theme.color.primary
                            gridColor: Theme.color.outlineVariant
                            labelColor: Theme.color.onSurfaceVariant
                            labelFont.family: Theme.text.labelSmall.family
                            labelFont.pixelSize: Theme.text.labelSmall.pixelSize
                            labelFont.bold: true
                            dateFont.family: Theme.text.labelSmall.family
                            dateFont.pointSize: 10
                        }
                    }

                    Label {
                        text: detail.historyHeading
                        font: Theme.text.titleMedium
                        color: Theme.color.onSurface
                    }

                    Item {
                        visible: detail.historyState === StudentDetailScreenModel.Loading
                        width: parent.width
                        height: 96
                        LoadingState { anchors.fill: parent }
                    }

                    CustomErrorWidget {
                        objectName: "studentHistoryError"
                        visible: detail.historyState === StudentDetailScreenModel.Failed
                        width: parent.width
                        height: implicitHeight
                        error: detail.historyErrorText
                        retryable: true
                        onRetry: detail.retryHistory()
                    }

                    EmptyStateWidget {
                        objectName: "studentHistoryEmpty"
                        visible: detail.historyState === StudentDetailScreenModel.Empty
                        width: parent.width
                        height: implicitHeight
                        title: detail.historyEmptyTitle
                        message: detail.historyEmptyMessage
                        icon: detail.historyGlyph
                    }
                }

                delegate: StudentTimelineDay {
                    x: list.columnX + 16
                    width: list.columnWidth - 32
                    screen: detail
                }

                // Room for the floating button below the last day.
                footer: Item {
                    width: list.width
                    height: SafeAreaInsets.bottom + 96
                }
            }
        }

        RoundButton {
            id: fab
            objectName: "studentDetailQuickGrade"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            width: 56
            height: 56
            radius: 16
            highlighted: true
            Accessible.name: detail.quickGradeLabel
            ToolTip.visible: hovered
            ToolTip.text: detail.quickGradeLabel
            contentItem: Item {
                AppIcon {
                    anchors.centerIn: parent
                    visible: !detail.fabBusy
                    glyph: detail.quickGradeGlyph
                    size: 24
                    color: Theme.color.onPrimary
                }
                BusyIndicator {
                    objectName: "studentDetailQuickGradeBusy"
                    anchors.centerIn: parent
                    visible: detail.fabBusy
                    running: detail.fabBusy
                    width: 24
                    height: 24
                }
            }
            background: Rectangle {
                radius: 16
                color: fab.down ? Qt.darker(Theme.color.primary, 1.15) : Theme.color.primary
            }
            onClicked: detail.openQuickGrading()
        }
    }
}
