import QtQuick
import QtQuick.Controls

// The scrolling visit area of a quick-grading screen: its content centred and at most `maxWidth`
// wide, made anew for each visit (`visitKey`) and sliding in from the right with a fade over
// 300 ms. A horizontal drag reports its velocity when it ends (`swiped`); while `blocked` the
// area takes no pointer input.
Item {
    id: area
    objectName: "gradingVisitArea"

    property int visitKey: 0
    property real maxWidth: 450
    property Component visit: null
    property bool blocked: false
    property bool swipeEnabled: false
    readonly property Item content: loader.item
    // A new visit is still moving in.
    readonly property bool sliding: slide.running

    // Pixels per second, negative towards the left.
    signal swiped(real velocity)

    clip: true

    Flickable {
        id: scroller
        objectName: "gradingVisitScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: loader.height + 32
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Loader {
            id: loader
            property int key: area.visitKey
            y: 16
            x: (scroller.width - width) / 2
            width: Math.min(scroller.width - 32, area.maxWidth)
            sourceComponent: area.visit
            transform: Translate { id: shift }
            onKeyChanged: {
                active = false
                active = true
                slide.restart()
            }
        }
    }

    ParallelAnimation {
        id: slide
        NumberAnimation { target: shift; property: "x"; from: area.width; to: 0; duration: 300; easing.type: Easing.OutCubic }
        NumberAnimation { target: loader; property: "opacity"; from: 0; to: 1; duration: 300 }
    }

    DragHandler {
        id: swipe
        objectName: "gradingVisitSwipe"
        target: null
        enabled: area.swipeEnabled && !area.blocked
        yAxis.enabled: false
        property real lastVelocity: 0
        onCentroidChanged: {
            if (active)
                lastVelocity = centroid.velocity.x
        }
        onActiveChanged: {
            if (active)
                lastVelocity = 0
            else
                area.swiped(lastVelocity)
        }
    }

    MouseArea {
        objectName: "gradingVisitBlocker"
        anchors.fill: parent
        visible: area.blocked
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => { wheel.accepted = true }
    }
}
