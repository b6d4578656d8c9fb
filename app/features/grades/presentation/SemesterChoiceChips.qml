import QtQuick
import Sorvantik.Grades
import Sorvantik.Widgets

// The semester filter as three choice chips; compact labels below a width of 380.
ChoiceChipRow {
    id: chips
    objectName: "semesterChoiceChips"

    items: semesters.items
    selected: semesters.filter
    onSelect: value => semesters.choose(value)

    // Set where the chips lie outside the page's ProviderScope (a dialog over the window).
    property alias scope: semesters.scope

    SemesterControlsModel {
        id: semesters
        compact: semesters.chipsCompact(chips.width)
    }
}
