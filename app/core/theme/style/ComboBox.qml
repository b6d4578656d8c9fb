import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Sorvantik.Theme

// A dropdown field like the text fields (highest surface container, outlined, corners of 12);
// its list opens on the surface container, the entries in the rows of the item delegate.
T.ComboBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    leftPadding: 16 + (control.mirrored && indicator ? indicator.width + spacing : 0)
    rightPadding: 16 + (!control.mirrored && indicator ? indicator.width + spacing : 0)
    spacing: 8
    font: Theme.text.bodyLarge

    delegate: ItemDelegate {
        width: ListView.view ? ListView.view.width : implicitWidth
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole])
                               : modelData
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }

    indicator: ColorImage {
        x: control.mirrored ? 16 : control.width - width - 16
        y: (control.height - height) / 2
        source: "qrc:/qt-project.org/imports/QtQuick/Controls/Basic/images/double-arrow.png"
        color: control.enabled ? Theme.color.onSurfaceVariant : Qt.alpha(Theme.color.onSurface, 0.38)
    }

    contentItem: T.TextField {
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        font: control.font
        color: control.enabled ? Theme.color.onSurface : Qt.alpha(Theme.color.onSurface, 0.38)
        selectionColor: Theme.color.primaryContainer
        selectedTextColor: Theme.color.onPrimaryContainer
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: Math.max(56 + Theme.visualDensity * 4, 44)
        radius: Theme.fieldRadius
        color: Theme.color.surfaceContainerHighest
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.color.primary : Theme.color.outline
    }

    popup: T.Popup {
        y: control.height
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: 8
        bottomMargin: 8
        verticalPadding: 8
        font: control.font

        // The open list highlights the current entry, or the first while none is chosen, so Return
        // picks what the list shows marked (with the list open, the control steps the highlight).
        onOpened: {
            if (control.highlightedIndex < 0 && control.count > 0)
                control.incrementCurrentIndex()
        }

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
        }

        background: Rectangle {
            radius: 4
            color: Theme.color.surfaceContainer
            border.width: 1
            border.color: Theme.color.outlineVariant
        }
    }
}
