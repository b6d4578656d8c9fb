import QtQuick
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Timetable

// The notices above a week, in their fixed order, with 16 of space below; no size without any.
Item {
    id: banners

    // A SharedTimetableWeek.
    property var week

    readonly property alias stripModel: bannersModel

    visible: !bannersModel.empty
    implicitHeight: visible ? bar.implicitHeight + 16 : 0

    TimetableBannersModel {
        id: bannersModel
        week: banners.week
        theme: Theme
    }

    BannerBar {
        id: bar
        width: banners.width
        specs: bannersModel.specs
    }
}
