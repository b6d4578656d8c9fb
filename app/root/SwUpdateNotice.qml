import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Update

// The update-ready notice above the rest of the page stack. The desktop program cannot reload
// itself, so nothing raises it; its model still follows the signal.
Item {
    id: notice
    default property alias content: holder.data
    property alias sessionOpen: noticeModel.sessionOpen

    SwUpdateNoticeModel { id: noticeModel }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            visible: noticeModel.bannerShown
            implicitHeight: visible ? bar.implicitHeight + 12 : 0
            color: palette.highlight

            RowLayout {
                id: bar
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                Label {
                    text: noticeModel.iconGlyph
                    color: palette.highlightedText
                }
                Label {
                    Layout.fillWidth: true
                    text: noticeModel.text
                    color: palette.highlightedText
                }
                Button {
                    text: noticeModel.reloadLabel
                    flat: true
                    onClicked: noticeModel.reload()
                }
            }
        }

        Item {
            id: holder
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
