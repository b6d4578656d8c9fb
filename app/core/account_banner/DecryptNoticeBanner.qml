import QtQuick
import Sorvantik.AccountBanner
import Sorvantik.Theme
import Sorvantik.Widgets

// Rows that cannot be opened: those that need an app update and those under another key.
Rectangle {
    id: banner
    property alias model: noticeModel

    visible: noticeModel.shown
    implicitHeight: visible ? bar.implicitHeight + 8 : 0
    color: Theme.color.surface
    Behavior on color { ColorAnimation { duration: 200 } }

    DecryptNoticeBannerModel {
        id: noticeModel
        accent: Theme.status.onWarningContainer
    }

    BannerBar {
        id: bar
        objectName: "decryptNoticeBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4
        specs: noticeModel.specs
    }
}
