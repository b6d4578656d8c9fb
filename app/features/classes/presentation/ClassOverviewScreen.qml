import QtQuick
import QtQuick.Controls
import Sorvantik.Classes
import Sorvantik.Theme
import Sorvantik.Widgets

// The classes work area: the viewed year's classes as cards, the year switcher, and the empty
// states. Every text and decision comes from ClassOverviewModel.
Page {
    id: screen
    objectName: "classOverviewScreen"

    background: null

    // Set once the card views are made: they stay from then on, through loads and empty years.
    property bool cardsMade: false
    // Set once the first answer is shown (the cards made, the empty state faded in, a failure);
    // until then the first load's placeholders stay while its cards are made. The overview passes
    // through Empty for a moment while the year's classes follow the list of all classes.
    property bool answered: false

    // One card of a class, filled from the roles of the cards model; the grid and the list use it.
    component ClassCard: ClassAccentCard {
        required property string name
        required property string subject
        required property var hue
        required badge
        required shortBadge
        required property int index
        objectName: "classCard"
        title: name
        subtitle: subject
        accent: Theme.classAccent(hue)
        showStripe: true
        badgeBreakpoint: 420
        showOptionsButton: true
        onTap: () => overview.openClass(index)
        onMore: () => overview.openMenu(index)
    }

    ClassOverviewModel {
        id: overview
        objectName: "classOverviewModel"
        windowWidth: screen.width
        onStateChanged: {
            if (overview.state === ClassOverviewModel.Failed)
                screen.answered = true
        }
    }

    header: ToolBar {
        background: null
        implicitHeight: 56
        Label {
            objectName: "classOverviewTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: 24
            text: overview.title
            textFormat: Text.PlainText
            font: Theme.text.titleLarge
            color: Theme.color.onSurface
        }
        UntisImportAction {
            objectName: "untisImportAction"
            visible: overview.importShown
            anchors.right: yearChip.visible ? yearChip.left : parent.right
            anchors.rightMargin: yearChip.visible ? 8 : 16
            anchors.verticalCenter: parent.verticalCenter
            running: overview.importRunning
            enabled: overview.importEnabled
            tooltip: overview.importTooltip
            glyph: overview.importGlyph
            onClicked: overview.importFromUntis()
        }
        Button {
            id: yearChip
            objectName: "yearSwitcher"
            visible: overview.yearSwitcherVisible
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            ToolTip.visible: hovered
            ToolTip.text: overview.switchYearLabel
            contentItem: Row {
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: overview.calendarGlyph
                    size: 18
                    color: Theme.color.primary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: overview.viewedYear
                    textFormat: Text.PlainText
                    font: Theme.text.labelLarge
                    color: Theme.color.onSurface
                }
            }
            onClicked: yearMenu.open()

            Menu {
                id: yearMenu
                objectName: "yearMenu"
                // Over its chip, right edges aligned, as a menu of a button opens.
                x: yearChip.width - width
                y: 0
                Repeater {
                    model: overview.years
                    MenuItem {
                        required property string modelData
                        objectName: "yearEntry_" + modelData
                        text: modelData
                        checkable: true
                        checked: modelData === overview.viewedYear
                        highlighted: modelData === overview.viewedYear
                        onTriggered: overview.switchYear(modelData)
                    }
                }
            }
        }
    }

    WorkSurfaceBody {
        anchors.fill: parent

        UnlinkedCoursesCard {
            id: unlinkedCard
            objectName: "unlinkedCoursesCard"
            visible: overview.unlinkedShown
            x: 16
            y: 16
            width: parent.width - 32
            height: visible ? implicitHeight : 0
            text: overview.unlinkedText
            linkLabel: overview.linkLabel
            linkGlyph: overview.linkGlyph
            linkOffGlyph: overview.linkOffGlyph
            onLink: overview.importFromUntis()
        }

        Item {
            id: area
            objectName: "classArea"
            anchors.fill: parent
            anchors.topMargin: unlinkedCard.visible ? unlinkedCard.height + 16 : 0

            // First load: six skeleton tiles in the grid, until the cards are made.
            Grid {
                objectName: "classSkeletons"
                visible: overview.state === ClassOverviewModel.Loading
                         || (overview.state === ClassOverviewModel.Data && !screen.answered)
                x: 16
                y: 16
                columns: Math.max(1, Math.floor((area.width - 32) / 300))
                spacing: 12
                Repeater {
                    model: 6
                    PulsingSkeleton {
                        width: Math.min(300, area.width - 32)
                        height: width / 1.5
                    }
                }
            }

            CustomErrorWidget {
                objectName: "classError"
                visible: overview.state === ClassOverviewModel.Failed
                anchors.fill: parent
                error: overview.error
                retryable: true
                onRetry: overview.retry()
            }

            // Cards and the empty state cross-fade; changes among the cards do not animate. The card
            // views are made in pieces between frames when the first classes arrive, with the cards
            // they show at once (delegates made while the loader incubates are waited for), out of
            // the window, so the window keeps drawing and draws nothing for them; the fade starts once
            // they are complete.
            OffstageLoader {
                id: cardViews
                objectName: "classCards"
                anchors.fill: parent
                active: screen.cardsMade || overview.state === ClassOverviewModel.Data
                opacity: overview.state === ClassOverviewModel.Data && status === Loader.Ready ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 400 } }
                onLoaded: {
                    screen.cardsMade = true
                    screen.answered = true
                }

                sourceComponent: Item {
                    GridView {
                        id: grid
                        objectName: "classGrid"
                        anchors.fill: parent
                        anchors.margins: 16
                        visible: !overview.compact
                        clip: true
                        readonly property int columns: Math.max(1, Math.ceil(width / 300))
                        cellWidth: width / columns
                        cellHeight: Math.min(300, cellWidth) / 1.5
                        model: overview.compact ? [] : overview.cards
                        delegate: Item {
                            id: cell
                            required property string name
                            required property string subject
                            required property var hue
                            required property string badge
                            required property string shortBadge
                            required property int index
                            width: grid.cellWidth
                            height: grid.cellHeight
                            ClassCard {
                                x: 6
                                y: 6
                                width: Math.min(300, cell.width) - 12
                                height: cell.height - 12
                                availableHeight: height
                                name: cell.name
                                subject: cell.subject
                                hue: cell.hue
                                badge: cell.badge
                                shortBadge: cell.shortBadge
                                index: cell.index
                            }
                        }
                    }

                    ListView {
                        id: list
                        objectName: "classList"
                        anchors.fill: parent
                        anchors.margins: 16
                        visible: overview.compact
                        clip: true
                        spacing: 12
                        model: overview.compact ? overview.cards : []
                        delegate: ClassCard {
                            width: list.width
                        }
                        footer: Item {
                            width: list.width
                            height: addButton.implicitHeight + 12
                            Button {
                                id: addButton
                                objectName: "addClassListButton"
                                y: 12
                                width: parent.width
                                text: overview.addClassLabel
                                contentItem: Item {
                                    implicitWidth: addRow.implicitWidth
                                    implicitHeight: addRow.implicitHeight
                                    Row {
                                        id: addRow
                                        anchors.centerIn: parent
                                        spacing: 8
                                        AppIcon {
                                            objectName: "addClassListIcon"
                                            anchors.verticalCenter: parent.verticalCenter
                                            glyph: overview.addGlyph
                                            size: 18
                                            color: addButton.foreground
                                        }
                                        Label {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: addButton.text
                                            textFormat: Text.PlainText
                                            font: addButton.font
                                            color: addButton.foreground
                                        }
                                    }
                                }
                                onClicked: overview.addClass()
                            }
                        }
                    }
                }
            }

            Item {
                objectName: "classEmpty"
                anchors.fill: parent
                opacity: overview.state === ClassOverviewModel.Empty ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 400 } }
                onOpacityChanged: {
                    if (opacity === 1)
                        screen.answered = true
                }

                YearStartCard {
                    objectName: "yearStartCard"
                    visible: overview.showYearStartCard
                    anchors.centerIn: parent
                    width: Math.min(420, parent.width - 32)
                    promoteTitle: overview.yearStartTitle
                    promoteLine: overview.yearStartLine
                    promoteGlyph: overview.upgradeGlyph
                    createTitle: overview.createTitle
                    createLine: overview.createLine
                    createGlyph: overview.addGlyph
                    onPromote: overview.promotePrevious()
                    onCreate: overview.addClass()
                }
                AddClassPlaceholder {
                    objectName: "addClassPlaceholder"
                    visible: !overview.showYearStartCard
                    anchors.centerIn: parent
                    width: Math.min(300, parent.width - 32)
                    text: overview.firstClassLabel
                    glyph: overview.addGlyph
                    onTapped: overview.addClass()
                }
            }
        }
    }

    RoundButton {
        objectName: "addClassFab"
        visible: !overview.compact
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: 56
        height: 56
        highlighted: true
        Accessible.name: overview.addClassLabel
        contentItem: AppIcon {
            glyph: overview.addGlyph
            size: 24
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.color.onPrimary
        }
        onClicked: overview.addClass()
    }
}
