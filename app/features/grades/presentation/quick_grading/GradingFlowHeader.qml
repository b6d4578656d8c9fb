import QtQuick

// The header row of a quick-grading screen: an identity taking the free width, 16 apart from the
// trailing view; without identity the trailing view takes the width.
Item {
    id: header
    objectName: "gradingFlowHeader"

    property Item identity: null
    property Item trailing: null

    readonly property real verticalPadding: identity ? 8 : 16

    implicitHeight: Math.max(identity ? identity.implicitHeight : 0, trailing ? trailing.implicitHeight : 0)
                    + 2 * verticalPadding

    function place() {
        const inner = Math.max(0, width - 32)
        if (trailing) {
            trailing.parent = header
            trailing.y = verticalPadding
            trailing.width = identity ? Math.min(trailing.implicitWidth, inner) : inner
            trailing.x = 16 + inner - trailing.width
        }
        if (identity) {
            identity.parent = header
            identity.x = 16
            identity.y = verticalPadding
            identity.width = Math.max(0, inner - (trailing ? trailing.width + 16 : 0))
        }
    }

    // A trailing view whose texts grow gets its width again.
    Connections {
        target: header.trailing
        function onImplicitWidthChanged() { header.place() }
    }

    onWidthChanged: place()
    onIdentityChanged: place()
    onTrailingChanged: place()
    Component.onCompleted: place()
}
