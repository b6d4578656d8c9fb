import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// Like the text field: filled, outlined, and the placeholder is the field's label, floating above
// the text once there is any (a hint of example lines goes in a FieldHint of its own).
T.TextArea {
    id: control

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding, implicitBackgroundWidth + leftInset + rightInset,
                            placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset)
    leftPadding: 16
    rightPadding: 16
    topPadding: floating ? 24 : 16
    bottomPadding: 14
    font: Theme.text.bodyLarge
    color: Theme.color.onSurface
    placeholderTextColor: Theme.color.onSurfaceVariant
    selectionColor: Theme.color.primaryContainer
    selectedTextColor: Theme.color.onPrimaryContainer
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap

    readonly property bool floating: control.placeholderText.length > 0
                                     && (control.length > 0 || control.activeFocus || control.preeditText.length > 0)

    // What Ctrl+Return does: a function the screen gives (its form's action), else the keyboard
    // moves on to the next element. Return alone adds a line.
    property var submitAction: null

    function moveOn() {
        const next = control.nextItemInFocusChain(true)
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    function ctrlReturn(event) {
        if (!(event.modifiers & Qt.ControlModifier)) {
            event.accepted = false
            return
        }
        if (typeof control.submitAction === "function")
            control.submitAction()
        else
            control.moveOn()
        event.accepted = true
    }

    // Tab and Shift+Tab move to the next and previous element, as everywhere, instead of typing a
    // tab into the text: otherwise the keyboard could not leave a multi-line field.
    Keys.onTabPressed: event => {
        control.moveOn()
        event.accepted = true
    }
    Keys.onReturnPressed: event => control.ctrlReturn(event)
    Keys.onEnterPressed: event => control.ctrlReturn(event)
    Keys.onBacktabPressed: event => {
        const previous = control.nextItemInFocusChain(false)
        if (previous)
            previous.forceActiveFocus(Qt.BacktabFocusReason)
        event.accepted = true
    }

    Text {
        id: placeholder
        objectName: "fieldLabel"
        x: control.leftPadding
        y: control.floating ? 6 : control.topPadding
        text: control.placeholderText
        textFormat: Text.PlainText
        font: control.floating ? Theme.text.bodySmall : control.font
        color: control.activeFocus ? Theme.color.primary : control.placeholderTextColor
        elide: Text.ElideRight
        width: control.width - control.leftPadding - control.rightPadding
        // As in a one-line field: no slide when the text of a read-only area is changed.
        Behavior on y {
            enabled: !control.readOnly
            NumberAnimation { duration: 120 }
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 56
        radius: Theme.fieldRadius
        color: Theme.color.surfaceContainerHighest
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.color.primary : Theme.color.outline
    }
}
