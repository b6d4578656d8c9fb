import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Sorvantik.Theme

// An entry of a menu: on-surface text, on-secondary-container on the highlighted entry, a tick
// before a checked one.
T.MenuItem {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 8
    horizontalPadding: 12
    spacing: 12

    readonly property color contentColor: !control.enabled ? Qt.alpha(Theme.color.onSurface, 0.38)
                                          : control.highlighted ? Theme.color.onSecondaryContainer
                                          : Theme.color.onSurface

    icon.width: 24
    icon.height: 24
    icon.color: contentColor

    contentItem: Text {
        leftPadding: control.checkable && control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.checkable && control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: control.contentColor
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: ColorImage {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.checked
        source: control.checkable ? "qrc:/qt-project.org/imports/QtQuick/Controls/Basic/images/check.png" : ""
        color: control.contentColor
    }

    background: RowHighlight {
        control: control
    }
}
