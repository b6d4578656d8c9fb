import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Keyboard
import Sorvantik.Utils
import Sorvantik.Seating

// The seating plan of one class for one day: loading, a failure with its retry, the empty class,
// or the plan with its bar, in edit mode between the furniture palette and the pool of pupils
// without a desk. Escape clears the selection, then leaves the edit mode, then the page.
LeaveOnEscape {
    id: screen
    objectName: "seatingPlanScreen"

    readonly property alias model: page
    // Attached to the page's item: the window's size decides.
    readonly property bool phoneWindow: ResponsiveHelper.isPhone

    onLeave: page.handleEscape()

    SeatingPlanScreenModel {
        id: page
        objectName: "seatingPlanScreenModel"
        phone: screen.phoneWindow
    }

    SeatRevealChannel { id: seatReveal }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.surfaceContainerLowest
    }

    LoadingState {
        objectName: "seatingPlanLoading"
        anchors.fill: parent
        visible: page.state === SeatingPlanScreenModel.Loading
    }

    // The pages without a plan keep a plain bar with the way back.
    component PlainBar: ToolBar {
        id: plainBar
        property SeatingPlanScreenModel screenModel: null
        background: null
        height: 56
        Row {
            anchors.fill: parent
            anchors.leftMargin: 8
            spacing: 4
            ToolButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: plainBar.screenModel.canLeave
                contentItem: AppIcon { glyph: plainBar.screenModel.backGlyph; size: 24 }
                onClicked: plainBar.screenModel.leave()
            }
            Label {
                objectName: "seatingPlanPlainTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: plainBar.screenModel.emptyPageTitle
                textFormat: Text.PlainText
                font: Theme.text.titleMedium
                color: Theme.color.onSurface
            }
        }
    }

    Page {
        objectName: "seatingPlanFailure"
        anchors.fill: parent
        background: null
        visible: page.state === SeatingPlanScreenModel.Failed
                 || page.state === SeatingPlanScreenModel.AssessmentsFailed
        header: PlainBar { screenModel: page }
        CustomErrorWidget {
            objectName: "seatingPlanError"
            anchors.fill: parent
            error: page.errorText
            retryable: true
            onRetry: page.retry()
        }
    }

    Page {
        objectName: "seatingPlanEmptyPage"
        anchors.fill: parent
        background: null
        visible: page.state === SeatingPlanScreenModel.Empty
        header: PlainBar { screenModel: page }
        EmptyStateWidget {
            objectName: "seatingPlanEmpty"
            anchors.fill: parent
            title: page.emptyTitle
            message: page.emptyMessage
            icon: page.emptyGlyph
            actionLabel: page.addLabel
            actionIcon: page.addGlyph
            onAction: () => page.openAddStudents()
        }
    }

    Loader {
        objectName: "seatingPlanPage"
        anchors.fill: parent
        active: page.state === SeatingPlanScreenModel.Plan
        sourceComponent: Item {
            SeatingPlanAppBar {
                id: appBar
                width: parent.width
                screen: page
            }
            Loader {
                id: palette
                anchors.top: appBar.bottom
                width: parent.width
                height: item ? item.implicitHeight : 0
                active: page.editMode
                sourceComponent: FurniturePaletteBar { classId: page.classId }
            }
            WorkSurfaceBody {
                anchors { top: palette.bottom; bottom: pool.top; left: parent.left; right: parent.right }
                bottomInset: !page.editMode

                Loader {
                    objectName: "seatingPlanBody"
                    anchors.fill: parent
                    sourceComponent: page.compactGrid ? grid : canvas
                }
            }
            Loader {
                id: pool
                anchors.bottom: parent.bottom
                width: parent.width
                height: item ? item.implicitHeight : 0
                active: page.editMode
                sourceComponent: UnplacedStudentsPool {
                    classId: page.classId
                    onReveal: (x, y) => seatReveal.publish(x, y)
                }
            }
        }
    }

    Component {
        id: grid
        SeatingGridView { classId: page.classId }
    }
    Component {
        id: canvas
        SeatingPlanCanvas {
            classId: page.classId
            revealChannel: seatReveal
        }
    }
}
