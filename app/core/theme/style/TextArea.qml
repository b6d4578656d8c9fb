import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

T.TextArea {
    id: control

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding, implicitBackgroundWidth + leftInset + rightInset)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset)
    padding: 14
    leftPadding: 16
    rightPadding: 16
    font: Theme.text.bodyLarge
    color: Theme.color.onSurface
    placeholderTextColor: Theme.color.onSurfaceVariant
    selectionColor: Theme.color.primaryContainer
    selectedTextColor: Theme.color.onPrimaryContainer
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 56
        radius: Theme.fieldRadius
        color: Theme.color.surfaceContainerHighest
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.color.primary : Theme.color.outline
    }
}
