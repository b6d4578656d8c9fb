import QtQuick
import Sorvantik.Theme
import Sorvantik.Seating

// The day's badges of a desk or seat cell, in this order: the absence letter, late, missing
// homework, missing material, note.
Row {
    id: badges

    property var look

    visible: look.showsBadgeRow
    spacing: 2

    Rectangle {
        visible: badges.look.absenceLetter !== ""
        width: absence.implicitWidth + 4
        height: absence.implicitHeight
        radius: 2
        color: badges.look.absenceExcused ? Theme.event.excusedContainer : Theme.event.absentContainer
        Text {
            id: absence
            anchors.centerIn: parent
            text: badges.look.absenceLetter
            font.pixelSize: 8
            font.bold: true
            color: badges.look.absenceExcused ? Theme.event.onExcusedContainer : Theme.event.onAbsentContainer
            Accessible.ignored: true
        }
    }
    AppIcon { visible: badges.look.late; glyph: SeatGlyphs.late; size: 12; color: Theme.event.onLateContainer }
    AppIcon { visible: badges.look.homework; glyph: SeatGlyphs.homework; size: 12; color: Theme.event.onHomeworkContainer }
    AppIcon { visible: badges.look.material; glyph: SeatGlyphs.material; size: 12; color: Theme.event.onMaterialContainer }
    Rectangle {
        visible: badges.look.note
        width: noteLetter.implicitWidth + 4
        height: noteLetter.implicitHeight
        radius: 2
        color: Theme.event.excusedContainer
        Text {
            id: noteLetter
            anchors.centerIn: parent
            text: SeatGlyphs.noteLetter
            font.pixelSize: 8
            font.bold: true
            color: Theme.event.onExcusedContainer
            Accessible.ignored: true
        }
    }
}
