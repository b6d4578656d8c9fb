import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils
import Sorvantik.Widgets
import Sorvantik.Timetable

// The shown week by its display state: loading, the error panel with its retry, or the week as
// the desktop grid (content width from 600) or the day agenda, with a thin bar along the top
// while a week is stale or refreshing. Keeps no state: the week and its grid come from the week's
// model, the rest from the screen.
Item {
    id: view

    // The classes the dialogs offer.
    property var classes
    property bool expanded: false
    property int selectedDay: 1

    signal toggle()
    signal retry()
    // week: the SharedTimetableWeek drawn.
    signal emptySlotAction(var week, int weekday, int period)
    signal lessonAction(var week, var call)

    readonly property alias weekModel: weekModel

    TimetableWeekViewModel {
        id: weekModel
        mobile: view.ResponsiveHelper.isMobile
        expanded: view.expanded
        selectedDay: view.selectedDay
        availableHeight: view.height
        verticalDensity: Theme.visualDensity
        onEmptySlotRequested: (week, weekday, period) => view.emptySlotAction(week, weekday, period)
        onLessonRequested: (week, call) => view.lessonAction(week, call)
    }

    // The grid grows or shrinks smoothly when the late periods are shown or hidden.
    property real gridScale: weekModel.scale
    Behavior on gridScale {
        enabled: weekModel.sizeAnimated
        NumberAnimation {
            duration: weekModel.sizeDuration
            easing.type: Easing.InOutQuad
        }
    }

    LoadingState {
        objectName: "timetableLoading"
        anchors.fill: parent
        visible: weekModel.state === TimetableWeekViewModel.Pending
    }
    CustomErrorWidget {
        objectName: "timetableError"
        anchors.fill: parent
        visible: weekModel.state === TimetableWeekViewModel.Failed
        error: weekModel.error
        retryable: true
        onRetry: view.retry()
    }

    Component {
        id: bannersComponent
        TimetableBanners {
            week: weekModel.bannerWeek
        }
    }
    Component {
        id: gridLateRow
        LateHoursToggleRow {
            expanded: view.expanded
            onToggle: view.toggle()
        }
    }
    Component {
        id: agendaLateRow
        Item {
            implicitHeight: agendaRow.implicitHeight + 24
            LateHoursToggleRow {
                id: agendaRow
                y: 8
                width: parent.width
                expanded: view.expanded
                onToggle: view.toggle()
            }
        }
    }

    // The week's views are made in pieces between frames, with the tiles they show at once
    // (delegates made while a loader incubates are waited for): a whole week of tiles made at once
    // held the window for tens of milliseconds when the week first showed. A view is made out of the
    // window (its making draws no frame) and shows once it is complete.
    OffstageLoader {
        objectName: "timetableGridLoader"
        anchors.fill: parent
        visible: status === Loader.Ready
        active: weekModel.state === TimetableWeekViewModel.Surface && !weekModel.isMobileLayout
        sourceComponent: DesktopGridView {
            objectName: "desktopGridView"
            week: weekModel
            classes: view.classes
            banners: bannersComponent
            lateRow: weekModel.lateRowShown ? gridLateRow : null
            pixelsPerMinute: view.gridScale
            availableWidth: view.width
            onEmptySlotAction: (weekday, period, classes) => weekModel.emptySlot(weekday, period)
            onLessonAction: (call, className, period, day) => weekModel.lesson(call)
        }
    }
    OffstageLoader {
        objectName: "timetableAgendaLoader"
        anchors.fill: parent
        visible: status === Loader.Ready
        active: weekModel.state === TimetableWeekViewModel.Surface && weekModel.isMobileLayout
        sourceComponent: MobileAgendaView {
            objectName: "mobileAgendaView"
            week: weekModel
            classes: view.classes
            banners: weekModel.interactive ? bannersComponent : null
            lateRow: weekModel.lateRowShown ? agendaLateRow : null
            interactive: weekModel.interactive
            onEmptySlotAction: (weekday, period, classes) => weekModel.emptySlot(weekday, period)
            onLessonAction: (call, className, period, day) => weekModel.lesson(call)
        }
    }

    ProgressBar {
        objectName: "timetableProgress"
        anchors.top: parent.top
        width: parent.width
        height: 4
        visible: weekModel.progressShown
        indeterminate: visible
    }
}
