import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// Dialogs on the high surface container with rounded corners and no tint, over a dimmed page.
T.Dialog {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    padding: 24
    topPadding: 16
    font: Theme.text.bodyMedium

    background: Rectangle {
        radius: 28
        color: Theme.color.surfaceContainerHigh
    }

    header: Text {
        text: control.title
        visible: control.title.length > 0
        textFormat: Text.PlainText
        font: Theme.text.headlineSmall
        color: Theme.color.onSurface
        elide: Text.ElideRight
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
    }

    footer: DialogButtonBox {
        visible: count > 0
    }

    T.Overlay.modal: Rectangle {
        color: Qt.alpha(Theme.color.scrim, 0.32)
    }

    T.Overlay.modeless: Rectangle {
        color: Qt.alpha(Theme.color.scrim, 0.12)
    }
}
