import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Theme
import Sorvantik.Utils

// An app bar title that carries the semester segments on windows wider than a phone's; on a
// mobile-sized window only the title.
Item {
    id: bar
    objectName: "responsiveSemesterAppBarTitle"

    property string title
    // The title as shown.
    readonly property alias text: titleLabel.text

    readonly property bool showsSegments: !ResponsiveHelper.isMobile
    readonly property bool compactSegments: semesters.segmentsCompact(width)

    implicitHeight: Math.max(titleLabel.implicitHeight, segments.visible ? segments.implicitHeight : 0)

    SemesterControlsModel {
        id: semesters
    }

    Label {
        id: titleLabel
        objectName: "semesterAppBarTitleText"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: bar.showsSegments ? Math.max(0, bar.width - segments.width - 16) : bar.width
        text: bar.title
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font: Theme.text.titleLarge
        color: Theme.color.onSurface
    }

    SemesterSegmentedButton {
        id: segments
        visible: bar.showsSegments
        compact: bar.compactSegments
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
