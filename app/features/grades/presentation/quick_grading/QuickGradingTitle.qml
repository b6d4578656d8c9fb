import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Theme

// The title button of the quick-grading screens: "<class> · <date>" with a calendar icon after
// it; while loading a placeholder of the date's width, a progress ring, and no action.
AbstractButton {
    id: title
    objectName: "quickGradingTitle"

    property string className
    // ISO day text.
    property string date
    property bool loading: false

    // The teacher asks for another date (only once loaded).
    signal chooseDate()

    enabled: !loading
    padding: 4
    // From the texts' own widths: the class name's width follows the button's, so the row's
    // width would chase itself and squeeze the name under the date.
    implicitWidth: prefixText.implicitWidth + 6 + dateLabel.implicitWidth + 6 + 18 + leftPadding + rightPadding
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    Accessible.name: titleModel.prefix + titleModel.dateText
    ToolTip.visible: hovered
    ToolTip.text: titleModel.tooltip
    onClicked: title.chooseDate()

    QuickGradingTitleModel {
        id: titleModel
        className: title.className
        date: title.date
        loading: title.loading
    }

    contentItem: Row {
        spacing: 6
        Text {
            id: prefixText
            objectName: "quickGradingTitleText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, title.availableWidth - 24 - dateLabel.implicitWidth - 6))
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            text: titleModel.prefix
            font: Theme.text.titleMedium
            color: Theme.color.onSurface
        }
        Text {
            id: dateLabel
            objectName: "quickGradingTitleDate"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: titleModel.dateText
            font.family: Theme.text.titleMedium.family
            font.pixelSize: Theme.text.titleMedium.pixelSize
            font.weight: Font.Bold
            color: Theme.color.primary
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            BusyIndicator {
                anchors.fill: parent
                visible: title.loading
                running: title.loading
            }
            AppIcon {
                anchors.centerIn: parent
                visible: !title.loading
                glyph: titleModel.calendarGlyph
                size: 18
                color: Theme.color.primary
            }
        }
    }
}
