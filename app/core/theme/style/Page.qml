import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// Pages lie on the page background: transparent over the paper ground of the light theme.
T.Page {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    font: Theme.text.bodyMedium

    background: Rectangle {
        color: Theme.color.pageBackground
    }
}
