import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvantik.Theme
import Sorvantik.Keyboard
import Sorvantik.Widgets

// The card that shows a class: title, optional second line, a badge that adapts to the space,
// the class colour as a stripe, and an optional corner dot. The caller gives everything; the
// decisions come from ClassAccentCardModel. A tap reports `onTapUp(position)` and `onTap()`;
// long press, right click and the options button report `onMore()`, only when it is given.
// A caller that fixes the card's height passes it as `availableHeight` (unbounded otherwise);
// the width offered is the card's width.
FocusScope {
    id: card

    property string title
    property string subtitle
    property color accent: Theme.color.primary
    property var onTap: null
    property var onTapUp: null
    property var onMore: null
    property bool struckThrough: false
    property string badge
    property string shortBadge
    property real badgeBreakpoint: 0
    // A colour, or undefined for `accent`.
    property var badgeColor: undefined
    property string tooltip
    property real titleSize: 16
    property real subtitleSize: 12
    property bool showStripe: false
    // A colour, or undefined for the theme's low surface tone.
    property var background: undefined
    property real padding: 16
    property real horizontalPadding: padding
    property real verticalPadding: padding
    // A StatusDot, placed in the top end corner.
    property Item statusDot: null
    // The item that carries the card's keyboard focus; the card's own when null.
    property Item focusItem: null
    property bool showOptionsButton: false
    property real availableWidth: width
    property real availableHeight: -1

    readonly property alias model: cardModel
    readonly property color shownBadgeColor: badgeColor !== undefined && badgeColor !== null ? badgeColor : accent
    readonly property real stripeWidth: showStripe ? 6 : 0

    implicitWidth: stripeWidth + 2 * horizontalPadding
                   + Math.max(titleText.implicitWidth + (inlineBadge.visible ? 6 + inlineBadge.implicitWidth : 0),
                              subtitleText.visible ? subtitleText.implicitWidth : 0,
                              belowBadge.visible ? belowBadge.implicitWidth : 0)
    implicitHeight: texts.implicitHeight + 2 * verticalPadding

    function tapAt(position) {
        if (typeof card.onTapUp === "function")
            card.onTapUp(position)
        if (typeof card.onTap === "function")
            card.onTap()
    }
    function more() {
        if (typeof card.onMore === "function")
            card.onMore()
    }

    Accessible.role: Accessible.Button
    Accessible.name: card.title
    Accessible.onPressAction: card.tapAt(Qt.point(card.width / 2, card.height / 2))

    ClassAccentCardModel {
        id: cardModel
        title: card.title
        subtitle: card.subtitle
        badge: card.badge
        shortBadge: card.shortBadge
        badgeBreakpoint: card.badgeBreakpoint
        struckThrough: card.struckThrough
        showStripe: card.showStripe
        background: card.background
        titleSize: card.titleSize
        subtitleSize: card.subtitleSize
        availableWidth: card.availableWidth
        availableHeight: card.availableHeight
        horizontalPadding: 2 * card.horizontalPadding
        verticalPadding: 2 * card.verticalPadding
        textScale: Theme.fontFactor
        dark: Theme.dark
        hasMore: typeof card.onMore === "function"
        showOptionsButton: card.showOptionsButton
    }

    component Badge: Rectangle {
        id: badgeBox
        property alias text: badgeLabel.text
        implicitWidth: badgeLabel.implicitWidth + 12
        implicitHeight: badgeLabel.implicitHeight + 4
        radius: 4
        color: Qt.alpha(card.shownBadgeColor, 0.15)
        Text {
            id: badgeLabel
            x: 6
            y: 2
            width: badgeBox.width - 12
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: cardModel.badgePixelSize
            font.weight: Font.Bold
            color: card.shownBadgeColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    SoftShadow {
        visible: cardModel.shadow
        x: -blur
        y: 4 - blur
        width: card.width + 2 * blur
        height: card.height + 2 * blur
        radius: 12
        blur: 10
        color: Theme.color.shadow
    }

    Rectangle {
        id: frame
        objectName: "cardFrame"
        anchors.fill: parent
        radius: 12
        color: cardModel.hasBackground ? card.background : Theme.color.surfaceContainerLow
        border.width: cardModel.hairline ? 0.5 : 0
        border.color: Theme.color.outlineVariant

        // The stripe keeps the card's rounded corners at the start edge.
        Item {
            objectName: "cardStripe"
            visible: card.showStripe
            width: card.stripeWidth
            height: parent.height
            clip: true
            Rectangle {
                width: 24
                height: parent.height
                radius: 12
                color: card.accent
            }
        }

        Column {
            id: texts
            x: card.stripeWidth + card.horizontalPadding
            width: Math.max(0, card.width - x - card.horizontalPadding)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            RowLayout {
                width: parent.width
                spacing: 6

                Text {
                    id: titleText
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    // Whole pixels: the layout rounds a fractional width down, and the text then elides.
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    Layout.minimumWidth: 0
                    text: card.title
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: cardModel.titlePixelSize
                    font.weight: Font.Bold
                    font.strikeout: card.struckThrough
                    color: Theme.color[cardModel.titleColorRole]
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Badge {
                    id: inlineBadge
                    objectName: "cardBadgeInline"
                    visible: cardModel.hasBadge && cardModel.badgeOnTitleLine
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    Layout.minimumWidth: 0
                    text: cardModel.badgeText
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            Text {
                id: subtitleText
                objectName: "cardSubtitle"
                visible: cardModel.showSubtitle
                width: parent.width
                topPadding: 2
                text: card.subtitle
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: cardModel.subtitlePixelSize
                font.strikeout: card.struckThrough
                color: Theme.color[cardModel.subtitleColorRole]
                elide: Text.ElideRight
                wrapMode: cardModel.subtitleLines > 1 ? Text.Wrap : Text.NoWrap
                maximumLineCount: cardModel.subtitleLines
            }
            Item {
                visible: cardModel.hasBadge && !cardModel.badgeOnTitleLine
                width: parent.width
                height: 6
            }
            Badge {
                id: belowBadge
                objectName: "cardBadge"
                visible: cardModel.hasBadge && !cardModel.badgeOnTitleLine
                width: Math.min(implicitWidth, parent.width)
                text: cardModel.badgeText
            }
        }
    }

    ToolTip {
        id: tip
        objectName: "cardTooltip"
        text: card.tooltip
        y: -implicitHeight - 4
        timeout: 1500
    }

    TapHandler {
        objectName: "cardTap"
        acceptedButtons: Qt.LeftButton
        onTapped: (eventPoint) => card.tapAt(eventPoint.position)
        onLongPressed: {
            if (card.tooltip !== "")
                tip.open()
            card.more()
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: card.more()
    }

    // The card's own focus item when the caller gives none.
    Item {
        id: ownFocus
        objectName: cardModel.focusLabel
        anchors.fill: parent
        focus: card.focusItem === null
        activeFocusOnTab: card.focusItem === null
        Keys.onSpacePressed: card.tapAt(Qt.point(card.width / 2, card.height / 2))
        Keys.onReturnPressed: card.tapAt(Qt.point(card.width / 2, card.height / 2))
        Keys.onEnterPressed: card.tapAt(Qt.point(card.width / 2, card.height / 2))
    }
    KeyboardFocusBuilder {
        id: focusRing
        focusItem: card.focusItem !== null ? card.focusItem : ownFocus
    }

    ToolButton {
        objectName: "cardOptions"
        visible: cardModel.optionsButtonShown
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 2
        anchors.bottomMargin: 2
        width: 28
        height: 20
        padding: 0
        focusPolicy: Qt.NoFocus
        ToolTip.visible: hovered
        ToolTip.text: cardModel.optionsTooltip
        ToolTip.delay: 400
        Accessible.name: cardModel.optionsTooltip
        contentItem: AppIcon {
            glyph: cardModel.optionsGlyph
            size: 20
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.color.onSurfaceVariant
        }
        background: Item {}
        onClicked: card.more()
    }

    Item {
        id: dotSlot
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 5
        anchors.rightMargin: 5
        width: 9
        height: 9
    }
    function placeDot() {
        if (card.statusDot !== null) {
            card.statusDot.parent = dotSlot
            card.statusDot.anchors.fill = dotSlot
        }
    }
    onStatusDotChanged: placeDot()
    Component.onCompleted: placeDot()

    Rectangle {
        objectName: "cardFocusRing"
        anchors.fill: parent
        visible: focusRing.ringVisible
        radius: 12
        color: "transparent"
        border.width: Theme.focusRingWidth
        border.color: Theme.color.focusRing
    }
}
