import QtQuick
import Sorvantik.Widgets

// Banners above a screen's content as equally wide tiles, as many per row as fit; one per row,
// with the compact wordings, below 600. Without banners it takes no space.
Item {
    id: bar

    // BannerSpec values from a view-model, in display order.
    property var specs: []
    readonly property bool compact: WidgetRules.bannerBarCompact(width)

    visible: specs.length > 0
    implicitWidth: visible ? cells.implicitWidth : 0
    implicitHeight: visible ? cells.implicitHeight : 0

    EqualCellsRow {
        id: cells
        objectName: "bannerCells"
        availableWidth: bar.width
        stacked: bar.compact

        Repeater {
            model: bar.specs
            BannerTile {
                spec: modelData
                compact: bar.compact
            }
        }
    }
}
