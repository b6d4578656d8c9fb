import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Grades
import Sorvantik.Seating

// The content of "Ansicht anpassen": how desks write names and which grade they show (with its
// period), and the room's orientation and size. Every choice applies at once.
Flickable {
    id: root
    objectName: "seatingViewOptions"

    property alias classId: options.classId
    // Inside a dialog, which lies outside the page's ProviderScope: the page's scope.
    property alias scope: options.scope

    implicitWidth: options.maxWidth
    implicitHeight: body.implicitHeight
    contentWidth: width
    contentHeight: body.implicitHeight
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    SeatingViewOptionsModel { id: options }

    component Caption: Label {
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }

    Column {
        id: body
        width: Math.min(root.width, options.maxWidth)
        spacing: 12

        SettingsGroup {
            width: body.width
            title: options.labelsTitle

            SettingsFieldPair {
                width: body.width
                breakpoint: options.labelsSideBySideFrom
                first: Column {
                    spacing: 4
                    Caption { text: options.nameCaption }
                    ComboBox {
                        objectName: "nameFormatChoice"
                        width: parent.width
                        model: options.nameTexts
                        currentIndex: options.nameIndex
                        onActivated: index => {
                            options.chooseName(index)
                            currentIndex = Qt.binding(() => options.nameIndex)
                        }
                    }
                }
                second: Column {
                    spacing: 4
                    Caption { text: options.metricCaption }
                    ComboBox {
                        objectName: "metricChoice"
                        width: parent.width
                        model: options.metricTexts
                        currentIndex: options.metricIndex
                        onActivated: index => {
                            options.chooseMetric(index)
                            currentIndex = Qt.binding(() => options.metricIndex)
                        }
                    }
                }
            }
            Column {
                objectName: "periodRow"
                visible: options.showsPeriod
                width: body.width
                spacing: 4
                Caption { text: options.periodCaption }
                SemesterChoiceChips { width: parent.width; scope: options.scope }
            }
        }

        SettingsGroup {
            width: body.width
            title: options.roomTitle
            divider: true

            SettingsFieldPair {
                width: body.width
                breakpoint: options.roomSideBySideFrom
                first: ChoiceChipRow {
                    id: orientation
                    objectName: "orientationChoice"
                    caption: options.orientationCaption
                    items: options.orientationItems(width)
                    selected: options.portrait
                    onSelect: value => options.choosePortrait(value)
                }
                second: Column {
                    spacing: 4
                    Caption { text: options.sizeCaption }
                    ComboBox {
                        objectName: "sizeChoice"
                        width: parent.width
                        model: options.sizeTexts
                        currentIndex: options.sizeIndex
                        onActivated: index => {
                            options.chooseSize(index)
                            // Choosing breaks the binding; the choice follows the model again (a failed
                            // room write returns it to the stored room).
                            currentIndex = Qt.binding(() => options.sizeIndex)
                        }
                    }
                    Caption {
                        objectName: "roomHint"
                        text: options.roomHint
                    }
                }
            }
        }
    }
}
