import QtQuick
import QtQuick.Controls
import Sorvantik.Classes
import Sorvantik.Theme

// Two tappable tiles 12 apart in dashed outlines: take over last year's classes, or start a new one.
Column {
    id: card

    property string promoteTitle
    property string promoteLine
    property string promoteGlyph
    property string createTitle
    property string createLine
    property string createGlyph
    signal promote()
    signal create()

    spacing: 12

    component Cta: Item {
        id: cta
        property string title
        property string line
        property string glyph
        signal tapped()
        width: card.width
        implicitHeight: row.implicitHeight + 32
        height: implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: cta.title
        Accessible.onPressAction: cta.tapped()
        DashedRectPainter {
            anchors.fill: parent
            color: Theme.color.primary
        }
        Row {
            id: row
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: cta.glyph
                size: 36
                color: Theme.color.primary
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: cta.width - 36 - 48
                Label {
                    objectName: "ctaTitle"
                    width: parent.width
                    text: cta.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.text.titleSmall
                    color: Theme.color.primary
                }
                Label {
                    objectName: "ctaLine"
                    width: parent.width
                    text: cta.line
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.text.bodySmall
                    color: Theme.color.onSurfaceVariant
                }
            }
        }
        TapHandler {
            onTapped: cta.tapped()
        }
    }

    Cta {
        objectName: "yearStartPromote"
        title: card.promoteTitle
        line: card.promoteLine
        glyph: card.promoteGlyph
        onTapped: card.promote()
    }
    Cta {
        objectName: "yearStartCreate"
        title: card.createTitle
        line: card.createLine
        glyph: card.createGlyph
        onTapped: card.create()
    }
}
