import QtQuick
import QtQuick.Controls
import Sorvantik.Theme

// WebUntis courses of the current school year that no class is linked to, and "Zuordnen".
Rectangle {
    id: card

    property string text
    property string linkLabel
    property string linkGlyph
    property string linkOffGlyph
    signal link()

    implicitHeight: 56
    radius: 12
    color: Theme.color.surfaceContainerHigh

    AppIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        glyph: card.linkOffGlyph
        size: 20
        color: Theme.color.onSurfaceVariant
    }
    Label {
        objectName: "unlinkedCoursesText"
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: linkButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: card.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.text.bodyLarge
        color: Theme.color.onSurface
    }
    Button {
        id: linkButton
        objectName: "unlinkedCoursesLink"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        flat: true
        text: card.linkLabel
        contentItem: Row {
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: card.linkGlyph
                size: 18
                color: Theme.color.primary
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: linkButton.text
                textFormat: Text.PlainText
                font: Theme.text.labelLarge
                color: Theme.color.primary
            }
        }
        onClicked: card.link()
    }
}
