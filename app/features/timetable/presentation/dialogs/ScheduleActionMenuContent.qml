import QtQuick
import Sorvantik.Utils
import Sorvantik.Timetable

// The lesson menu's entries; each closes the menu and then acts.
ActionEntryList {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    objectName: "scheduleActionMenu"
    entries: content.model.entries
    onChosen: (index) => content.model.choose(index, content.dialog)
}
