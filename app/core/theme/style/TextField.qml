import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// Filled with the highest surface container, an outlined border with corners of 12, the
// placeholder floating above the text once there is any.
T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    leftPadding: 16
    rightPadding: 16
    topPadding: floating ? 22 : 14
    bottomPadding: floating ? 6 : 14
    font: Theme.text.bodyLarge
    color: Theme.color.onSurface
    selectionColor: Theme.color.primaryContainer
    selectedTextColor: Theme.color.onPrimaryContainer
    placeholderTextColor: Theme.color.onSurfaceVariant
    verticalAlignment: TextInput.AlignVCenter

    readonly property bool floating: control.length > 0 || control.activeFocus || control.preeditText.length > 0

    Text {
        id: placeholder
        objectName: "fieldLabel"
        x: control.leftPadding
        y: control.floating ? 6 : (control.height - height) / 2
        text: control.placeholderText
        textFormat: Text.PlainText
        font: control.floating ? Theme.text.bodySmall : control.font
        color: control.activeFocus ? Theme.color.primary : control.placeholderTextColor
        elide: Text.ElideRight
        width: control.width - control.leftPadding - control.rightPadding
        // Slides as the teacher types or moves the focus; a read-only field's text is changed from
        // outside (a busy form empties it) and its label moves at once: a slide would have the
        // window drawn on every refresh for its length, on the cores the form's work needs.
        Behavior on y {
            enabled: !control.readOnly
            NumberAnimation { duration: 120 }
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: Math.max(56 + Theme.visualDensity * 4, 44)
        radius: Theme.fieldRadius
        color: Theme.color.surfaceContainerHighest
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.color.primary : Theme.color.outline
    }
}
