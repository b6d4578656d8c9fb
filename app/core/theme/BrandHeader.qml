import QtQuick
import Sorvantik.Theme

// The wordmark as the head of a form-like screen: 22 high, centred, 24 below it.
Item {
    implicitWidth: wordmark.implicitWidth
    implicitHeight: wordmark.height + 24

    BrandWordmark {
        id: wordmark
        objectName: "brandWordmark"
        anchors.horizontalCenter: parent.horizontalCenter
        height: 22
    }
}
