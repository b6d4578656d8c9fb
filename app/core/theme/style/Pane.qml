import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

T.Pane {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 12
    font: Theme.text.bodyMedium

    background: Rectangle {
        color: Theme.color.pageBackground
    }
}
