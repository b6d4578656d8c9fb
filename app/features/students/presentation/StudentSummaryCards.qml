import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets

// The statistic cards: four averages and five attendance counts, in two rows on wide windows and
// four on mobile ones (the places come from the screen's model).
Item {
    id: cards

    property var screen: null
    property bool mobile: false

    implicitHeight: cards.screen ? cards.screen.cardsHeight(cards.mobile) : 0

    function toneColor(tone) {
        switch (tone) {
        case "primary": return Theme.color.primary
        case "error": return Theme.color.error
        case "excused": return Theme.event.onExcusedContainer
        case "late": return Theme.event.onLateContainer
        case "homework": return Theme.event.onHomeworkContainer
        case "material": return Theme.event.onMaterialContainer
        }
        return Theme.color.onSurfaceVariant
    }

    Repeater {
        model: cards.screen ? cards.screen.cards : null
        delegate: Rectangle {
            id: card
            required property int index
            required property string title
            required property string value
            required property string secondValue
            required property string tone

            readonly property rect place: cards.screen.cardRect(index, cards.width, cards.mobile)
            readonly property color tint: cards.toneColor(tone)

            objectName: "statCard"
            x: place.x
            y: place.y
            width: place.width
            height: place.height
            radius: 12
            color: Qt.alpha(tint, 0.1)
            border.color: Qt.alpha(tint, 0.3)
            border.width: 1

            Column {
                x: 12
                y: 12
                width: card.width - 24
                spacing: 4

                Label {
                    objectName: "statCardTitle"
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    font.family: Theme.text.labelMedium.family
                    font.pixelSize: Theme.text.labelMedium.pixelSize
                    font.bold: true
                    color: card.tint
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    spacing: 8
                    Label {
                        objectName: "statCardValue"
                        text: card.value
                        textFormat: Text.PlainText
                        font.family: Theme.text.titleLarge.family
                        font.pixelSize: Theme.text.titleLarge.pixelSize
                        font.bold: true
                        color: Qt.alpha(card.tint, 0.8)
                    }
                    InlineValueDivider {
                        visible: card.secondValue !== ""
                        height: 22
                        anchors.verticalCenter: parent.verticalCenter
                        color: card.tint
                    }
                    Label {
                        objectName: "statCardSecondValue"
                        visible: card.secondValue !== ""
                        text: card.secondValue
                        textFormat: Text.PlainText
                        font.family: Theme.text.titleLarge.family
                        font.pixelSize: Theme.text.titleLarge.pixelSize
                        font.bold: true
                        color: Qt.alpha(card.tint, 0.8)
                    }
                }
            }
        }
    }
}
