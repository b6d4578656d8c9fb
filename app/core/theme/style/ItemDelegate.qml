import QtQuick
import QtQuick.Templates as T
import Sorvantik.Theme

// A row of a list or dropdown: on-surface text, on-secondary-container on the highlighted row.
T.ItemDelegate {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 12
    horizontalPadding: 16
    spacing: 12

    icon.width: 24
    icon.height: 24
    icon.color: contentColor

    readonly property color contentColor: !control.enabled ? Qt.alpha(Theme.color.onSurface, 0.38)
                                          : control.highlighted ? Theme.color.onSecondaryContainer
                                          : Theme.color.onSurface

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.contentColor
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: RowHighlight {
        control: control
    }
}
