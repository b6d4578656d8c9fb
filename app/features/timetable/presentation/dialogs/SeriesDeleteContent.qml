import QtQuick
import Sorvantik.Utils
import Sorvantik.Timetable

// The three ways to delete a series; each closes the dialog and then deletes.
ActionEntryList {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    objectName: "seriesDeleteChoices"
    entries: content.model.entries
    onChosen: (index) => content.model.choose(index, content.dialog)
}
