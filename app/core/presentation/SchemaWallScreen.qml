import QtQuick
import QtQuick.Controls
import Sorvantik.Presentation
import Sorvantik.Theme

// "/schema-wall": stands in for everything while the local database belongs to another schema.
// Its only way out is the reset of the local data.
Page {
    id: wall
    objectName: "schemaWallScreen"

    SchemaWallModel {
        id: model
        objectName: "schemaWallModel"
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            anchors.centerIn: parent
            width: Math.min(480, wall.width - 48)
            spacing: 16

            BrandHeader {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72
                height: 72
                radius: 36
                color: Theme.color.errorContainer

                AppIcon {
                    anchors.centerIn: parent
                    glyph: model.badgeGlyph
                    size: 36
                    color: Theme.color.onErrorContainer
                }
            }
            Label {
                objectName: "schemaWallHeading"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: model.heading
                font: Theme.text.headlineSmall
                color: Theme.color.onSurface
            }
            Label {
                objectName: "schemaWallMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: model.message
                font: Theme.text.bodyMedium
                color: Theme.color.onSurfaceVariant
            }
            Button {
                objectName: "schemaWallReset"
                anchors.horizontalCenter: parent.horizontalCenter
                text: model.resetLabel
                icon.width: 0
                onClicked: model.reset()

                contentItem: Row {
                    spacing: 8
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: model.resetGlyph
                        size: 20
                        color: Theme.color.onSurface
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: model.resetLabel
                        font: Theme.text.labelLarge
                        color: Theme.color.onSurface
                    }
                }
            }
        }
    }
}
