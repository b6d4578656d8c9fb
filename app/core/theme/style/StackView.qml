import QtQuick
import QtQuick.Templates as T

// Page transitions fade upwards on every platform.
T.StackView {
    id: control

    pushEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
        NumberAnimation { property: "y"; from: control.height * 0.25; to: 0; duration: 300; easing.type: Easing.OutCubic }
    }
    pushExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 1; duration: 300 }
    }
    popEnter: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 1; duration: 250 }
    }
    popExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.InCubic }
        NumberAnimation { property: "y"; from: 0; to: control.height * 0.25; duration: 250; easing.type: Easing.InCubic }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit
}
